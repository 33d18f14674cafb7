// The choice of the playback and recording devices.
#include <wx/choicdlg.h>

#include "platform/profile/Profile.h"
#include "platform/wave/WaveBackend.h"
#include "shell/CPexamonApp.h"

namespace {

constexpr const char* kSection = "SoundCard";
constexpr const char* kOutputKey = "DevIdNo1";
constexpr const char* kInputKey = "DevIdNo2";
constexpr size_t kMaxListed = 10;

std::vector<std::string> Listed(platform::WaveDevice::Direction direction)
{
    std::vector<std::string> names = platform::WaveBackend::Current().DeviceNames(direction);
    if (names.size() > kMaxListed)
        names.resize(kMaxListed);
    return names;
}

// The device dialog: the two lists in turn.
std::optional<std::pair<int, int>> ShowSoundCardDialog(const CPexamonApp::SoundCardChoice& c)
{
    auto pick = [](const std::vector<std::string>& names, int preselect, const char* prompt, int& out) {
        wxArrayString items;
        for (const auto& n : names)
            items.push_back(wxString::FromUTF8(n));
        wxSingleChoiceDialog dlg(nullptr, wxString::FromUTF8(prompt), wxString::FromUTF8("サウンドカードの選択"), items);
        if (preselect >= 0 && preselect < static_cast<int>(items.size()))
            dlg.SetSelection(preselect);
        if (dlg.ShowModal() != wxID_OK)
            return false;
        out = items.empty() ? -1 : dlg.GetSelection();
        return true;
    };
    int output = -1, input = -1;
    if (!pick(c.outputs, c.output, "再生用サウンドカードを選択してください", output) ||
        !pick(c.inputs, c.input, "録音用サウンドカードを選択してください", input))
        return std::nullopt;
    return std::make_pair(output, input);
}

} // namespace

bool CPexamonApp::SelectSoundCard(bool command)
{
    auto& profile = platform::Profile::Instance();
    SoundCardChoice choice;
    choice.outputs = Listed(platform::WaveDevice::Direction::Output);
    choice.output = profile.GetInt(kSection, kOutputKey, 0);
    choice.inputs = Listed(platform::WaveDevice::Direction::Input);
    choice.input = profile.GetInt(kSection, kInputKey, 0);
    if (!command) {
        // At start-up the dialog comes only after it was once confirmed with nothing chosen.
        if (choice.output != -1 || choice.input != -1)
            return true;
        choice.output = 0;
        choice.input = 0;
    }
    auto answer = m_soundCardChooser ? m_soundCardChooser(choice) : ShowSoundCardDialog(choice);
    if (answer) {
        profile.WriteInt(kSection, kOutputKey, answer->first);
        profile.WriteInt(kSection, kInputKey, answer->second);
    }
    return true;
}
