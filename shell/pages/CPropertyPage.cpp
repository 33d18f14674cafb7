/*
 * Joins a page's window to the PageCore that holds its logic. CreatePage loads the layout and
 * routes control events to the core by control name. The core receives its controls only when
 * SetActive first runs, so CreatePage has to come before that. Later activations and departures
 * are passed on to the core, which can refuse to be left.
 */
#include "shell/pages/CPropertyPage.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/xrc/xmlres.h>

#include "shell/shared/COwnerDrawButton.h"

CPropertyPage::CPropertyPage(PageCore& core, const std::string& layout, const std::string& caption)
    : m_core(core), m_layout(layout), m_caption(caption)
{
}

CPropertyPage::~CPropertyPage()
{
    // A book deletes the pages it still holds; a page that goes first must leave it.
    if (auto* book = wxDynamicCast(GetParent(), wxBookCtrlBase)) {
        int index = book->FindPage(this);
        // RemovePage detaches without deleting, so the page is not destroyed a second time.
        if (index != wxNOT_FOUND)
            book->RemovePage(index);
    }
    // The controls die with this object while the core, an earlier base in the page classes, still
    // lives; it must not keep the pointer.
    m_core.AttachControls(nullptr);
}

bool CPropertyPage::CreatePage(wxWindow* book)
{
    // A second call keeps the existing window; loading again would bind every event twice.
    if (GetHandle())
        return true;
    if (!wxXmlResource::Get()->LoadPanel(this, book, wxString::FromUTF8(m_layout)))
        return false;
    m_controls = std::make_unique<WindowControls>(this);
    BindControls(this);
    OnLayoutMade();
    return true;
}

void CPropertyPage::BindControls(wxWindow* window)
{
    for (wxWindow* w : window->GetChildren()) {
        // The handlers capture the name by value because they outlive this loop.
        std::string name = w->GetName().utf8_string();
        if (wxDynamicCast(w, wxCheckBox))
            w->Bind(wxEVT_CHECKBOX, [this, name](wxCommandEvent&) { m_core.OnCommand(name); });
        else if (wxDynamicCast(w, wxRadioButton))
            w->Bind(wxEVT_RADIOBUTTON, [this, name](wxCommandEvent&) { m_core.OnCommand(name); });
        else if (wxDynamicCast(w, wxButton) || wxDynamicCast(w, COwnerDrawButton))
            w->Bind(wxEVT_BUTTON, [this, name](wxCommandEvent&) { m_core.OnCommand(name); });
        else if (wxDynamicCast(w, wxChoice))
            w->Bind(wxEVT_CHOICE, [this, name](wxCommandEvent&) { m_core.OnSelChange(name); });
        else if (wxDynamicCast(w, wxListBox)) {
            w->Bind(wxEVT_LISTBOX, [this, name](wxCommandEvent&) { m_core.OnSelChange(name); });
            w->Bind(wxEVT_LISTBOX_DCLICK, [this, name](wxCommandEvent&) { m_core.OnDoubleClick(name); });
        } else if (auto* spin = wxDynamicCast(w, wxSpinButton)) {
            // The spin's own position means nothing: it stays in the middle of its range, so
            // that both arrows always answer, and the page steps its value itself.
            spin->SetRange(0, 100);
            spin->SetValue(50);
            // The veto keeps the spin at 50. Up reports -1 and down +1, so a core's OnDeltaPos has
            // to read the sign that way round.
            auto step = [this, name](wxSpinEvent& e, int delta) {
                m_core.OnDeltaPos(name, delta);
                e.Veto();
            };
            w->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent& e) { step(e, -1); });
            w->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent& e) { step(e, +1); });
        }
        // Controls inside nested panels or boxes are reached by this recursion.
        BindControls(w);
    }
}

void CPropertyPage::SetActive()
{
    // Runs once, on the first activation after CreatePage. The controls are attached first so that
    // OnInitDialog can fill them.
    if (!m_setUp && m_controls) {
        m_setUp = true;
        m_core.AttachControls(m_controls.get());
        m_core.OnInitDialog();
    }
    if (m_setUp)
        m_core.OnSetActive();
}

bool CPropertyPage::KillActive()
{
    // A page that was never shown holds no edits to check, so it cannot block leaving.
    if (!m_setUp)
        return true;
    return m_core.OnKillActive();
}

// Puts the user back on the control the core last focused through WindowControls; without one,
// nothing moves.
void CPropertyPage::FocusRefusal()
{
    if (m_controls && !m_controls->LastFocus().empty())
        m_controls->Focus(m_controls->LastFocus());
}
