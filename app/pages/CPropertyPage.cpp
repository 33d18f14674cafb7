/*
 * Joins a settings page's window to its PageCore. CreatePage loads the layout and binds the
 * events; SetActive attaches the controls and initialises the core on first showing, so CreatePage
 * must come first.
 */
#include "app/pages/CPropertyPage.h"

#include "app/DialogLayouts.h"
#include "app/pages/ControlEvents.h"

#include <wx/bookctrl.h>
#include <wx/xrc/xmlres.h>


CPropertyPage::CPropertyPage(PageCore& core, const std::string& layout, const std::string& caption)
    : m_core(core), m_layout(layout), m_caption(caption)
{
}

CPropertyPage::~CPropertyPage()
{
    // A book deletes the pages it still holds; a page that goes first must leave it.
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(GetParent())) {
        int index = book->FindPage(this);
        if (index != wxNOT_FOUND)
            book->RemovePage(index);
    }
    // The core must drop its pointer before m_controls is destroyed with this object.
    m_core.AttachControls(nullptr);
}

bool CPropertyPage::CreatePage(wxWindow* book)
{
    // An existing window counts as success, so a second call does not bind the events twice.
    if (GetHandle())
        return true;
    LoadDialogLayouts();
    if (!wxXmlResource::Get()->LoadPanel(this, book, wxString::FromUTF8(m_layout)))
        return false;
    m_controls = std::make_unique<WindowControls>(this);
    BindControlEvents(this, m_core);
    OnLayoutMade();
    return true;
}

void CPropertyPage::SetActive()
{
    if (!m_setUp && m_controls) {
        m_setUp = true;
        // The controls are attached first so that OnInitDialog can already reach them.
        m_core.AttachControls(m_controls.get());
        m_core.OnInitDialog();
    }
    if (m_setUp)
        m_core.OnSetActive();
}

bool CPropertyPage::KillActive()
{
    if (!m_setUp)
        return true;
    return m_core.OnKillActive();
}

void CPropertyPage::FocusRefusal()
{
    if (m_controls && !m_controls->LastFocus().empty())
        m_controls->Focus(m_controls->LastFocus());
}
