/*
 * Gives page logic access to its controls by name, with text as UTF-8, so that it needs no wx
 * types. Each call looks the control up afresh under the root window. A name that is not found is
 * tolerated: readers return an empty string, 0, -1 or false, and writers change nothing.
 */
#include "shell/pages/WindowControls.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxWindow* WindowControls::Find(const std::string& id) const
{
    return m_root->FindWindow(wxString::FromUTF8(id));
}

std::string WindowControls::GetText(const std::string& id)
{
    wxWindow* w = Find(id);
    // wxDynamicCast of a null pointer is null, so a missing control falls through to the test of w
    // below.
    if (auto* t = wxDynamicCast(w, wxTextCtrl))
        return t->GetValue().utf8_string();
    return w ? w->GetLabel().utf8_string() : std::string();
}

void WindowControls::SetText(const std::string& id, const std::string& text)
{
    wxWindow* w = Find(id);
    wxString s = wxString::FromUTF8(text);
    if (auto* t = wxDynamicCast(w, wxTextCtrl)) {
        // ChangeValue: a text written by the page is no user edit.
        if (t->GetValue() != s)
            t->ChangeValue(s);
    } else if (auto* st = wxDynamicCast(w, wxStaticText)) {
        // A static's text is shown as it stands: '&' marks no mnemonic there.
        st->SetLabelText(s);
    } else if (w) {
        w->SetLabel(s);
    }
}

// Zero means unchecked, but also a missing control or one that is neither check box nor radio
// button.
int WindowControls::GetCheck(const std::string& id)
{
    wxWindow* w = Find(id);
    if (auto* c = wxDynamicCast(w, wxCheckBox))
        return c->GetValue() ? 1 : 0;
    if (auto* r = wxDynamicCast(w, wxRadioButton))
        return r->GetValue() ? 1 : 0;
    return 0;
}

void WindowControls::SetCheck(const std::string& id, int checked)
{
    wxWindow* w = Find(id);
    if (auto* c = wxDynamicCast(w, wxCheckBox))
        c->SetValue(checked != 0);
    else if (auto* r = wxDynamicCast(w, wxRadioButton)) {
        // Clearing a radio button is ignored: it goes off when another of its group is set.
        // SetCheck(id, 0) therefore leaves it as it was.
        if (checked)
            r->SetValue(true);
    }
}

int WindowControls::GetSelection(const std::string& id)
{
    // wxItemContainer is a mixin outside wx's own class information, hence the plain dynamic_cast;
    // it covers lists and choices alike.
    if (auto* c = dynamic_cast<wxItemContainer*>(Find(id)))
        return c->GetSelection();
    return -1;
}

void WindowControls::SetSelection(const std::string& id, int position)
{
    wxWindow* w = Find(id);
    if (auto* c = dynamic_cast<wxItemContainer*>(w)) {
        // With three items, 0 to 2 select; -1 or 3 clears the selection instead of reaching wx as
        // an invalid index.
        if (position >= 0 && position < static_cast<int>(c->GetCount()))
            c->SetSelection(position);
        else if (auto* l = wxDynamicCast(w, wxListBox))
            l->SetSelection(wxNOT_FOUND);
        else if (auto* ch = wxDynamicCast(w, wxChoice))
            ch->SetSelection(wxNOT_FOUND);
    }
}

void WindowControls::SetItems(const std::string& id, const std::vector<std::string>& items)
{
    if (auto* c = dynamic_cast<wxItemContainer*>(Find(id))) {
        // Clearing also drops the selection, so SetSelection belongs after SetItems.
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
    // Asks for the control's own flag: one enabled inside a disabled parent still counts as
    // enabled.
    return w && w->IsThisEnabled();
}

void WindowControls::Focus(const std::string& id)
{
    // Remembered before the lookup, even for a name that is not found; CPropertyPage::FocusRefusal
    // reads it back.
    m_lastFocus = id;
    wxWindow* w = Find(id);
    if (!w)
        return;
    w->SetFocus();
    if (auto* t = wxDynamicCast(w, wxTextCtrl))
        t->SelectAll();
}

void WindowControls::Redraw(const std::string& id)
{
    if (wxWindow* w = Find(id))
        w->Refresh(true);
}
