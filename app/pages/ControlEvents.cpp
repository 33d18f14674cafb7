/*
 * Walks the window tree below root and binds each recognised control to the matching handler of
 * the page logic. Buttons, checks and radios arrive as OnCommand, list selections as OnSelChange,
 * and spin arrows as OnDeltaPos with a step of one. The control's window name is the only identity
 * the logic receives.
 */
#include "app/pages/ControlEvents.h"

#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>

#include "shared/COwnerDrawButton.h"

void BindControlEvents(wxWindow* root, PageCore& core)
{
    // The handlers keep this pointer, so core must outlive every event of the bound controls.
    PageCore* c = &core;
    for (wxWindow* w : root->GetChildren()) {
        // Each handler captures its own copy of the name, since this local is gone when events
        // arrive.
        std::string name = w->GetName().utf8_string();
        if (dynamic_cast<wxCheckBox*>(w))
            w->Bind(wxEVT_CHECKBOX, [c, name](wxCommandEvent&) { c->OnCommand(name); });
        else if (dynamic_cast<wxRadioButton*>(w))
            w->Bind(wxEVT_RADIOBUTTON, [c, name](wxCommandEvent&) { c->OnCommand(name); });
        else if (dynamic_cast<wxButton*>(w) || dynamic_cast<COwnerDrawButton*>(w))
            w->Bind(wxEVT_BUTTON, [c, name](wxCommandEvent& e) {
                // The dialog's own buttons (Cancel, OK) stay the dialog's.
                if (e.GetId() == wxID_CANCEL || e.GetId() == wxID_OK)
                    return e.Skip();
                c->OnCommand(name);
            });
        else if (dynamic_cast<wxChoice*>(w))
            w->Bind(wxEVT_CHOICE, [c, name](wxCommandEvent&) { c->OnSelChange(name); });
        else if (dynamic_cast<wxListBox*>(w)) {
            w->Bind(wxEVT_LISTBOX, [c, name](wxCommandEvent&) { c->OnSelChange(name); });
            w->Bind(wxEVT_LISTBOX_DCLICK, [c, name](wxCommandEvent&) { c->OnDoubleClick(name); });
        } else if (auto* spin = dynamic_cast<wxSpinButton*>(w)) {
            // The spin's own position means nothing: it stays in the middle of its range, so
            // that both arrows always answer, and the logic steps its value itself.
            spin->SetRange(0, 100);
            spin->SetValue(50);
            // The veto cancels the spin's own move, so it stays at 50 and neither arrow reaches an
            // end.
            auto step = [c, name](wxSpinEvent& e, int delta) {
                c->OnDeltaPos(name, delta);
                e.Veto();
            };
            // Up is reported as -1 and down as +1, so logic that wants up to raise a value has to
            // subtract the delta.
            w->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent& e) { step(e, -1); });
            w->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent& e) { step(e, +1); });
        }
        // Children of containers are reached by this recursion; root itself gets no handler.
        BindControlEvents(w, core);
    }
}
