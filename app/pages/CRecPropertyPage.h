#pragma once
#include "app/pages/CPropertyPage.h"
#include "app/pages/RecPageCore.h"

// The window of the settings page whose logic is RecPageCore.
class CRecPropertyPage : public RecPageCore, public CPropertyPage {
public:
    CRecPropertyPage() : CPropertyPage(*this, "IDD_REC_PAGE", "録音") {}
};
