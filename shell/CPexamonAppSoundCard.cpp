// The choice of the playback and recording devices.
#include <algorithm>

#include "platform/profile/Profile.h"
#include "platform/ui/MessageBox.h"
#include "platform/wave/WaveBackend.h"
#include "shell/CPexamonApp.h"
#include "shell/CSelectSoundCardDlg.h"

namespace {

constexpr const char* kSection = "SoundCard";
constexpr const char* kOutputKey = "DevIdNo1";
constexpr const char* kInputKey = "DevIdNo2";
// Applied to each direction separately, so outputs and inputs can both fill a list of ten.
constexpr size_t kMaxListed = 10;

// Only the tail is cut, so a position in the result is still the position in DeviceNames; of
// twelve devices the last two cannot be picked.
std::vector<std::string> Listed(platform::WaveDevice::Direction direction)
{
    std::vector<std::string> names = platform::WaveBackend::Current().DeviceNames(direction);
    if (names.size() > kMaxListed)
        names.resize(kMaxListed);
    return names;
}

// The device dialog: both lists at once.
std::optional<std::pair<int, int>> ShowSoundCardDialog(const CPexamonApp::SoundCardChoice& c)
{
    CSelectSoundCardDlg dlg;
    auto fill = [](const std::vector<std::string>& names, std::string* out, int& count) {
        // Bounded by the dialog's own kMaxNames, independently of the limit in Listed, before out
        // is indexed.
        count = static_cast<int>(std::min<size_t>(names.size(), CSelectSoundCardDlg::kMaxNames));
        for (int i = 0; i < count; i++)
            out[i] = names[i];
    };
    fill(c.outputs, dlg.m_strPlayNames, dlg.m_nPlayCount);
    fill(c.inputs, dlg.m_strRecordNames, dlg.m_nRecordCount);
    dlg.m_nPlayChoice = c.output;
    dlg.m_nRecordChoice = c.input;
    // Any answer but OK yields no pair, and SelectSoundCard then leaves the stored choice alone.
    if (dlg.DoModal() != platform::IDOK)
        return std::nullopt;
    return std::make_pair(dlg.m_nPlayChoice, dlg.m_nRecordChoice);
}

} // namespace

// With command set the question is put whatever is stored. Missing keys default to 0, not -1, so a
// profile without them passes start-up silently. The result is true even after a cancel.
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
        // Changes the local choice only: a cancel leaves -1 stored for both, and the next start
        // asks again.
        choice.output = 0;
        choice.input = 0;
    }
    // A chooser that is set replaces the dialog and answers likewise: output first, input second,
    // or empty.
    auto answer = m_soundCardChooser ? m_soundCardChooser(choice) : ShowSoundCardDialog(choice);
    if (answer) {
        profile.WriteInt(kSection, kOutputKey, answer->first);
        profile.WriteInt(kSection, kInputKey, answer->second);
    }
    return true;
}
