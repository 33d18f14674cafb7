/*
 * Shows the about dialog and checks its captions, the mouse handling of its two links and their
 * colours. Synthetic mouse events go straight to a link's event handler, and a replacement address
 * opener records what a click would open, so no browser or mail program starts. The colours are
 * checked by having the dialog draw a link into a bitmap and counting pixels. The replacement is
 * in place before the dialog exists and is taken out after the dialog is gone.
 */
#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/rawbmp.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "MixerGui.h"
#include "platform/shell/OpenAddress.h"
#include "shared/CAboutDlg.h"

using mixertest::Pump;

namespace {

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = platform::SetAddressOpener([this](const std::string& a) {
            m_opened.push_back(a);
            return true;
        });
        m_about = std::make_unique<CAboutDlg>(nullptr, "IDD_ABOUTBOX", "64bit edition");
        m_about->Show();
        Pump(50);
    }
    void TearDown() override
    {
        // The opener captures this fixture, so it must not stay installed beyond the test.
        m_about.reset();
        platform::SetAddressOpener(m_previous);
    }
    COwnerDrawButton* Link(const char* name) { return XRCCTRL(*m_about, name, COwnerDrawButton); }
    // The position is relative to the window and may lie outside it. The event is handled before
    // this returns, so callers can check the result at once.
    void Mouse(wxWindow* w, wxEventType type, wxPoint at)
    {
        wxMouseEvent e(type);
        e.SetPosition(at);
        e.SetEventObject(w);
        w->GetEventHandler()->ProcessEvent(e);
    }

    // Counts the clearly red and clearly blue pixels of one paint of a link.
    struct Ink {
        int red = 0, blue = 0;
    };
    Ink Draw(COwnerDrawButton* link, unsigned action, unsigned state)
    {
        wxBitmap bitmap(220, 24, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        DRAWITEMSTRUCT item;
        item.CtlID = link->GetId();
        item.itemAction = action;
        item.itemState = state;
        item.hDC = &dc;
        item.rcItem = wxRect(0, 0, 220, 24);
        CDrawItemEvent event(EVT_DRAW_ITEM, link->GetId(), item);
        m_about->OnDrawItem(event);
        // The bitmap has to be released from the DC before its pixels are accessed directly.
        dc.SelectObject(wxNullBitmap);
        Ink ink;
        wxNativePixelData data(bitmap);
        wxNativePixelData::Iterator p(data);
        for (int y = 0; y < 24; ++y) {
            wxNativePixelData::Iterator row = p;
            for (int x = 0; x < 220; ++x, ++p) {
                // The white background counts as neither colour, since its green is too high, and
                // pale edge pixels of the text drop out too.
                if (p.Red() > 180 && p.Green() < 90 && p.Blue() < 90)
                    ++ink.red;
                if (p.Blue() > 180 && p.Red() < 90 && p.Green() < 90)
                    ++ink.blue;
            }
            // The inner loop leaves p past the end of the row, so it returns to the row's start
            // before moving down.
            p = row;
            p.OffsetY(data, 1);
        }
        return ink;
    }

    std::unique_ptr<CAboutDlg> m_about;
    std::vector<std::string> m_opened;
    platform::AddressOpener m_previous;
};

} // namespace

TEST_F(AboutBox, ShowsTheEditionAndTheAddressesAsLinkCaptions)
{
    EXPECT_EQ(m_about->GetTitle(), "Version Information Kestralume");
    EXPECT_EQ(XRCCTRL(*m_about, "IDC_EDITION", wxStaticText)->GetLabel(), "64bit edition");
    EXPECT_EQ(XRCCTRL(*m_about, "IDC_NAME", wxStaticText)->GetLabel(), "Kestralume Ver.1.3");
    ASSERT_NE(Link("IDC_URL"), nullptr);
    EXPECT_EQ(Link("IDC_URL")->GetLabel(), "https://example.org/pexamon");
    EXPECT_EQ(Link("IDC_MAIL")->GetLabel(), "support@example.org");
}

TEST_F(AboutBox, AClickOpensTheWebAddressOrANewMailToExactlyTheCaption)
{
    for (const char* name : {"IDC_URL", "IDC_MAIL"}) {
        COwnerDrawButton* link = Link(name);
        Mouse(link, wxEVT_LEFT_DOWN, wxPoint(3, 3));
        EXPECT_TRUE(link->IsPressed());
        Mouse(link, wxEVT_LEFT_UP, wxPoint(3, 3));
        EXPECT_FALSE(link->IsPressed());
    }
    // The exact list also proves that each click opens one address only. Mail gets the mailto:
    // prefix, which its caption lacks.
    EXPECT_EQ(m_opened, (std::vector<std::string>{"https://example.org/pexamon", "mailto:support@example.org"}));
}

TEST_F(AboutBox, ReleasedOutsideTheLinkOpensNothing)
{
    COwnerDrawButton* link = Link("IDC_URL");
    Mouse(link, wxEVT_LEFT_DOWN, wxPoint(3, 3));
    // The pressed look follows the pointer while the button is down: x = -20 is left of the link,
    // and coming back presses it again.
    Mouse(link, wxEVT_MOTION, wxPoint(-20, 3));
    EXPECT_FALSE(link->IsPressed());
    Mouse(link, wxEVT_MOTION, wxPoint(3, 3));
    EXPECT_TRUE(link->IsPressed());
    // The last move was inside, so it is the position of the release itself that decides.
    Mouse(link, wxEVT_LEFT_UP, wxPoint(3, 300));
    EXPECT_FALSE(link->IsPressed());
    EXPECT_TRUE(m_opened.empty());
}

TEST_F(AboutBox, ALinkIsBlueAndRedWhileHeldDown)
{
    COwnerDrawButton* link = Link("IDC_URL");
    Ink idle = Draw(link, ODA_DRAWENTIRE, 0);
    EXPECT_GT(idle.blue, 20);
    EXPECT_EQ(idle.red, 0);
    Ink held = Draw(link, ODA_SELECT, ODS_SELECTED);
    EXPECT_GT(held.red, 20);
    EXPECT_EQ(held.blue, 0);
    // The action is the same as for the held link and only the state differs, so the colour must
    // follow the state.
    Ink released = Draw(link, ODA_SELECT, 0);
    EXPECT_GT(released.blue, 20);
    EXPECT_EQ(released.red, 0);
}
