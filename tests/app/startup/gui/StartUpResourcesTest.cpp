// What the main program's start-up leaves for later. A test program of its own: a dialog that
// another test made in the same process would already have brought what is checked here.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "AppGui.h"
#include "app/dialogs/CMarginDlg.h"
#include "shared/CAboutDlg.h"

namespace {

const char* const kDialogLayouts[] = {"IDD_ABOUTBOX", "IDD_MARGIN", "IDD_SELECT_SOUNDCARD", "IDD_PROGRESS",
                                      "IDD_TIME_MARKER", "IDD_FFT_PAGE", "IDD_WAVELET_PAGE", "IDD_COLOR_PAGE"};

TEST(StartUp, TheDialogLayoutsAreReadWhenTheFirstDialogIsMadeAndEveryDialogFindsItsControls)
{
    apptest::Session session;
    ASSERT_TRUE(session.Start());
    wxXmlResource* resources = wxXmlResource::Get();
    EXPECT_NE(resources->GetResourceNode("IDR_MAINFRAME"), nullptr) << "the menus and tool bar come from it";
    for (const char* name : kDialogLayouts)
        EXPECT_EQ(resources->GetResourceNode(name), nullptr) << name << " is read at start-up";

    {
        CMarginDlg margins;
        EXPECT_NE(XRCCTRL(margins, "IDC_MARGIN_LEFT", wxTextCtrl), nullptr);
    }
    for (const char* name : kDialogLayouts)
        EXPECT_NE(resources->GetResourceNode(name), nullptr) << name;
    // The owner-drawn buttons have their handler beside the framework's own.
    CAboutDlg about(nullptr, "IDD_ABOUTBOX", "64bit");
    EXPECT_NE(about.FindWindow(XRCID("IDC_URL")), nullptr);
    EXPECT_NE(XRCCTRL(about, "wxID_OK", wxButton), nullptr);
    wxStaticBitmap* icon = XRCCTRL(about, "IDC_ICON", wxStaticBitmap);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->GetBitmap().IsOk()) << "the dialogs' pictures come with their layouts";
}

} // namespace
