// The names a user types into the toolkit's own file chooser, as the dialogs' buttons and the
// save command hand them on: the file that will be written is the one asked about.
#include <algorithm>
#include <chrono>
#include <fstream>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include "PagesGui.h"
#include "ShellGui.h"
#include "app/dialogs/CAsciiSaveDlg.h"
#include "app/dialogs/CDividDlg.h"
#include "platform/ui/FileDialog.h"
#include "sound/FileDialog.h"
#include "support/MessageCapture.h"
#include "support/TempDir.h"
#include "support/XInput.h"

namespace {

const std::string kPromptTitle = "ﾌｧｲﾙ名の設定";
const std::string kSaveTitle = "名前を付けて保存";
const std::string kAlreadyThere = "ファイルはすでに存在しています。\n上書きしますか？";

// The toolkit's chooser in place of a scripted presenter while this lives.
class RealChooser {
public:
    RealChooser() : m_previous(platform::SetFileDialogPresenter(platform::ShowToolkitFileDialog)) {}
    ~RealChooser() { platform::SetFileDialogPresenter(m_previous); }

private:
    platform::FileDialogPresenter m_previous;
};

// A user at the chooser: each file chooser of the program that comes up gets the next line of
// keys, typed through the X server once it is shown; its title is noted.
// Each look asks the X server through a few xdotool runs, which on a busy machine take longer
// than the pause between looks: the next look is set only once one has ended, or the toolkit
// would always have a timer due and a wait that empties its queue would never end.
// The chooser completes a name from the files of its folder, which it reads while the keys come
// in. A Return typed at once after the name, as a script types it and no person does, can meet
// the completion changing the name and be lost: the chooser then stands with the completed
// name. A user who sees it still there after a while presses the line's last key again.
class ChooserUser {
public:
    explicit ChooserUser(std::vector<std::string> keys) : m_keys(std::move(keys))
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            Look();
            m_timer.StartOnce(50);
        });
        m_timer.StartOnce(50);
    }
    std::vector<std::string> titles;   // of the choosers typed into, in turn

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kStillThere{2};

    void Look()
    {
        const std::vector<testsupport::XWindow> shown = testsupport::XShownWindows();
        const bool lastShown = std::any_of(shown.begin(), shown.end(), [this](const auto& w) { return w.id == m_last; });
        if (lastShown && Clock::now() - m_typedAt >= kStillThere) {
            const std::string& line = m_keys[titles.size() - 1];
            if (testsupport::XFocusWindow(m_last))
                testsupport::XKeys(line.substr(line.rfind(' ') + 1));
            m_typedAt = Clock::now();
            return;
        }
        if (titles.size() == m_keys.size())
            return;
        for (const testsupport::XWindow& w : shown) {
            if ((w.title != kPromptTitle && w.title != kSaveTitle) || w.id == m_last || !testsupport::XFocusWindow(w.id))
                continue;
            m_last = w.id;
            ASSERT_TRUE(testsupport::XKeys(m_keys[titles.size()]));
            m_typedAt = Clock::now();
            titles.push_back(w.title);
            return;
        }
    }
    std::string m_last;
    Clock::time_point m_typedAt;
    std::vector<std::string> m_keys;
    wxTimer m_timer;
};

// Runs steps inside the dialog's modal loop, then closes it; what the dialog ended with.
template <typename D>
int RunModal(D& dlg, std::function<void()> steps)
{
    dlg.CallAfter([&dlg, steps] {
        steps();
        if (dlg.IsModal())
            dlg.EndModal(wxID_CANCEL);
    });
    return dlg.DoModal();
}

// The pointer's click on the button. The chooser it opens runs inside the click's handling, so
// a wait in this loop for the chooser's keys sees their result.
void ClickButton(wxWindow& dlg, wxWindow* button)
{
    dlg.Raise();
    shelltest::Pump(100);
    pagestest::ClickWithPointer(button);
}
void ClickButton(wxWindow& dlg, const char* name) { ClickButton(dlg, XRCCTRL(dlg, name, wxButton)); }
void ClickButton(wxWindow& dlg, int id) { ClickButton(dlg, dlg.FindWindow(id)); }

std::string FieldText(wxWindow& dlg, const char* name) { return XRCCTRL(dlg, name, wxTextCtrl)->GetValue().utf8_string(); }

// Every key of the name in xdotool's names, then Return.
std::string Typed(const std::string& name)
{
    std::string keys = "ctrl+a";
    for (char c : name)
        keys += std::string(" ") + c;
    return keys + " Return";
}

} // namespace

TEST(FileChooser, TheSplitsBrowseGivesTheBaseNameAsTyped)
{
    testsupport::TempDir dir;
    testsupport::MessageCapture box;
    RealChooser real;
    ChooserUser user({Typed("piece")});
    CDividDlg split;
    split.m_strBaseName = dir.File("take");
    std::string shown;
    RunModal(split, [&] {
        ClickButton(split, "IDC_BROWSE");
        shelltest::PumpUntil([&] { return !user.titles.empty(); }, 10000);
        shown = FieldText(split, "IDC_BASE_NAME");
    });
    EXPECT_EQ(user.titles, std::vector<std::string>{kPromptTitle});
    EXPECT_EQ(shown, dir.File("piece")) << "no extension, no pattern added to a base name";
    EXPECT_TRUE(box.messages.empty());
}

TEST(FileChooser, TheExportsFileButtonAddsCsvAndAsksBeforeItNamesAFileThere)
{
    testsupport::TempDir dir;
    testsupport::MessageCapture box;
    std::ofstream(dir.File("spec.csv")) << "x";
    RealChooser real;
    // A new name takes the extension; an existing one is asked about: No keeps the name before,
    // Yes takes it.
    ChooserUser user({Typed("fresh"), Typed("spec"), Typed("spec")});
    box.answers = {platform::IDNO, platform::IDYES};
    CAsciiSaveDlg dlg;
    dlg.m_nSamplingRate = 44100;
    dlg.m_nFreqMax = 1000;
    dlg.m_strFileName = dir.File("take.csv");
    std::vector<std::string> shown;
    RunModal(dlg, [&] {
        for (size_t i = 0; i < 3; ++i) {
            ClickButton(dlg, "IDC_CHANGE_FILE_NAME");
            shelltest::PumpUntil([&] { return user.titles.size() > i; }, 10000);
            shown.push_back(FieldText(dlg, "IDC_FILE_NAME"));
        }
    });
    EXPECT_EQ(user.titles, (std::vector<std::string>(3, kPromptTitle)));
    EXPECT_EQ(shown, (std::vector<std::string>{dir.File("fresh.csv"), dir.File("fresh.csv"), dir.File("spec.csv")}));
    EXPECT_EQ(box.Texts(), (std::vector<std::string>{kAlreadyThere, kAlreadyThere}));
    for (const auto& m : box.messages)
        EXPECT_EQ(m.style, platform::MB_YESNO | platform::MB_ICONWARNING);
}

TEST(FileChooser, TheExportAsksOnceAboutEachNameThatIsThere)
{
    testsupport::TempDir dir;
    testsupport::MessageCapture box;
    std::ofstream(dir.File("spec.csv")) << "x";
    std::ofstream(dir.File("other.csv")) << "x";
    RealChooser real;
    ChooserUser user({Typed("spec")});
    CAsciiSaveDlg dlg;
    dlg.m_nSamplingRate = 44100;
    dlg.m_nFreqMax = 1000;
    dlg.m_strFileName = dir.File("other.csv");
    std::vector<size_t> asked;   // questions so far, after each step
    bool openAfterNo = false;
    const int result = RunModal(dlg, [&] {
        // OK on a typed name that is there asks, and No keeps the dialog open.
        box.answers = {platform::IDNO};
        ClickButton(dlg, wxID_OK);
        asked.push_back(box.messages.size());
        openAfterNo = dlg.IsModal();
        // The file button's chooser asks about its name: Yes, and OK then writes without asking again.
        box.answers = {platform::IDYES};
        ClickButton(dlg, "IDC_CHANGE_FILE_NAME");
        shelltest::PumpUntil([&] { return !user.titles.empty() && box.messages.size() > 1; }, 10000);
        asked.push_back(box.messages.size());
        ClickButton(dlg, wxID_OK);
        asked.push_back(box.messages.size());
    });
    EXPECT_TRUE(openAfterNo);
    EXPECT_EQ(result, platform::IDOK);
    EXPECT_EQ(asked, (std::vector<size_t>{1, 2, 2}));
    EXPECT_EQ(box.Texts(), (std::vector<std::string>{kAlreadyThere, kAlreadyThere}));
    EXPECT_EQ(dlg.m_strFileName, dir.File("spec.csv"));
}

TEST(FileChooser, ASaveDialogAsksAboutTheFileWithTheExtensionItAdds)
{
    testsupport::TempDir dir;
    testsupport::MessageCapture box;
    std::ofstream(dir.File("foo.wav")) << "x";
    RealChooser real;
    // No goes back to the chooser, which is then left with Escape; the second time Yes.
    ChooserUser user({Typed("foo"), "Escape", Typed("foo")});
    box.answers = {platform::IDNO, platform::IDYES};
    std::string path = dir.File("take.wav");
    EXPECT_EQ(ShowFileDialog(path, "WAVﾌｧｲﾙ(*.wav)", "*.wav", 0), 0);
    EXPECT_EQ(path, dir.File("take.wav"));
    EXPECT_EQ(ShowFileDialog(path, "WAVﾌｧｲﾙ(*.wav)", "*.wav", 0), 1);
    EXPECT_EQ(path, dir.File("foo.wav"));
    EXPECT_EQ(user.titles, (std::vector<std::string>(3, kSaveTitle)));
    ASSERT_EQ(box.messages.size(), 2u);
    for (const auto& m : box.messages) {
        EXPECT_NE(m.text.find("foo.wav"), std::string::npos) << m.text;
        EXPECT_EQ(m.caption, kSaveTitle);
    }
}
