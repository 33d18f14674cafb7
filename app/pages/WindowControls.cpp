/*
 * Answers the page logic's calls by control name from real wx windows. Every call looks its window
 * up again through Find and picks the handling by the control's kind with dynamic_cast, so no
 * control pointer is kept between calls. A missing name or a kind that does not fit gives a
 * neutral result (empty text, 0, -1 or false) or does nothing. Text passes in and out as UTF-8.
 */
#include "app/pages/WindowControls.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxWindow* WindowControls::Find(const std::string& id) const
{
    // The toolkit searches the root and its descendants and falls back to labels when no name
    // matches, so names must be unique below the root.
    return m_root->FindWindow(wxString::FromUTF8(id));
}

std::string WindowControls::GetText(const std::string& id)
{
    wxWindow* w = Find(id);
    // A text control holds its contents as a value, not as a label, so it is asked first.
    if (auto* t = dynamic_cast<wxTextCtrl*>(w))
        return t->GetValue().utf8_string();
    return w ? w->GetLabel().utf8_string() : std::string();
}

void WindowControls::SetText(const std::string& id, const std::string& text)
{
    wxWindow* w = Find(id);
    wxString s = wxString::FromUTF8(text);
    // Equal text is not written again, which leaves the caret and selection where they are.
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) {
        // ChangeValue: a text written by the page is no user edit.
        if (t->GetValue() != s)
            t->ChangeValue(s);
    } else if (auto* st = dynamic_cast<wxStaticText*>(w)) {
        // A static's text is shown as it stands: '&' marks no mnemonic there.
        st->SetLabelText(s);
    } else if (w) {
        w->SetLabel(s);
    }
}

int WindowControls::GetCheck(const std::string& id)
{
    wxWindow* w = Find(id);
    if (auto* c = dynamic_cast<wxCheckBox*>(w))
        return c->GetValue() ? 1 : 0;
    if (auto* r = dynamic_cast<wxRadioButton*>(w))
        return r->GetValue() ? 1 : 0;
    return 0;
}

void WindowControls::SetCheck(const std::string& id, int checked)
{
    wxWindow* w = Find(id);
    if (auto* c = dynamic_cast<wxCheckBox*>(w))
        c->SetValue(checked != 0);
    else if (auto* r = dynamic_cast<wxRadioButton*>(w)) {
        // Checking a radio unchecks the rest of its group. Unchecking one that is already clear
        // does nothing, so if B is checked, clearing A leaves B alone.
        if (checked)
            r->SetValue(true);
        else if (r->GetValue())
            ClearRadioGroup(r);
    }
}

void WindowControls::ClearRadioGroup(wxRadioButton* member)
{
    // The toolkit cannot uncheck a radio of a group; a group that may show no choice carries a
    // hidden radio, which takes the check instead.
    for (wxRadioButton* r = member->GetFirstInGroup(); r; r = r->GetNextInGroup())
        if (!r->IsShown()) {
            // IsShown reads the radio's own flag, so radios on a page not yet visible do not count
            // as hidden. Without a hidden radio the loop ends and the check stays.
            r->SetValue(true);
            return;
        }
}

int WindowControls::GetSelection(const std::string& id)
{
    // The item container base covers list boxes and choices alike; with no selection it also
    // returns -1.
    if (auto* c = dynamic_cast<wxItemContainer*>(Find(id)))
        return c->GetSelection();
    return -1;
}

void WindowControls::SetSelection(const std::string& id, int position)
{
    wxWindow* w = Find(id);
    if (auto* c = dynamic_cast<wxItemContainer*>(w)) {
        // With 17 items, 0 to 16 are selected; -1 or 17 clears the selection, which goes through
        // the concrete class.
        if (position >= 0 && position < static_cast<int>(c->GetCount()))
            c->SetSelection(position);
        else if (auto* l = dynamic_cast<wxListBox*>(w))
            l->SetSelection(wxNOT_FOUND);
        else if (auto* ch = dynamic_cast<wxChoice*>(w))
            ch->SetSelection(wxNOT_FOUND);
    }
}

void WindowControls::SetItems(const std::string& id, const std::vector<std::string>& items)
{
    if (auto* c = dynamic_cast<wxItemContainer*>(Find(id))) {
        // Clearing also drops the selection, so callers set it after the items.
        c->Clear();
        for (const std::string& item : items)
            c->Append(wxString::FromUTF8(item));
    }
}

void WindowControls::Enable(const std::string& id, bool enable)
{
    if (wxWindow* w = Find(id))
        w->Enable(enable);
}

bool WindowControls::IsEnabled(const std::string& id)
{
    wxWindow* w = Find(id);
    // Only the control's own flag counts; a disabled parent does not change the answer.
    return w && w->IsThisEnabled();
}

void WindowControls::Focus(const std::string& id)
{
    // Recorded before the lookup, so LastFocus gives the requested name even when no such window
    // exists.
    m_lastFocus = id;
    wxWindow* w = Find(id);
    if (!w)
        return;
    w->SetFocus();
    // With the whole text selected, typing replaces the old value.
    if (auto* t = dynamic_cast<wxTextCtrl*>(w))
        t->SelectAll();
}

void WindowControls::Redraw(const std::string& id)
{
    if (wxWindow* w = Find(id))
        w->Refresh(true);
}
