#include "app/DialogLayouts.h"

#include <wx/xrc/xmlres.h>

#include "shared/COwnerDrawButton.h"

extern void InitPexamonDialogResources();

void LoadDialogLayouts()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    // The start-up registered only the handlers of the main window's resources; the dialogs need
    // them all, and ours for the owner-drawn buttons last, as before.
    wxXmlResource* resources = wxXmlResource::Get();
    resources->ClearHandlers();
    resources->InitAllHandlers();
    resources->AddHandler(new COwnerDrawButtonXmlHandler);
    InitPexamonDialogResources();
}
