#pragma once
// Forwards the events of every control below root to a page's or dialog's logic, by the
// controls' layout names.
#include <wx/window.h>

#include "app/pages/PageCore.h"

void BindControlEvents(wxWindow* root, PageCore& core);
