// The choice of the playback and recording devices.
#include <algorithm>

#include "platform/ui/MessageBox.h"
#include "platform/wave/WaveBackend.h"
#include "app/CPexamonApp.h"
#include "app/dialogs/CSelectSoundCardDlg.h"
#include "sound/StoredSoundDevice.h"

namespace {

// The cut is made before stored devices are looked up, so the dialog, its answer and the stored
// choice count positions in the same short list.
constexpr size_t kMaxListed = 10;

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
    // The dialog has room for kMaxNames entries in each array, so a longer list is cut again and
    // the count tells how many slots were filled.
    auto fill = [](const std::vector<std::string>& names, std::string* out, int& count) {
        count = static_cast<int>(std::min<size_t>(names.size(), CSelectSoundCardDlg::kMaxNames));
        for (int i = 0; i < count; i++)
            out[i] = names[i];
    };
    fill(c.outputs, dlg.m_strPlayNames, dlg.m_nPlayCount);
    fill(c.inputs, dlg.m_strRecordNames, dlg.m_nRecordCount);
    dlg.m_nPlayChoice = c.output;
    dlg.m_nRecordChoice = c.input;
    if (dlg.DoModal() != platform::IDOK)
        return std::nullopt;
    return std::make_pair(dlg.m_nPlayChoice, dlg.m_nRecordChoice);
}

} // namespace

// With command false this is the start-up check, which returns without a dialog as soon as either
// direction has a stored number other than -1. The result is true on every path, a cancelled
// dialog included.
bool CPexamonApp::SelectSoundCard(bool command)
{
    using Dir = platform::WaveDevice::Direction;
    SoundCardChoice choice;
    choice.outputs = Listed(Dir::Output);
    choice.inputs = Listed(Dir::Input);
    const StoredSoundDevice output = StoredSoundDevice::Read(Dir::Output);
    const StoredSoundDevice input = StoredSoundDevice::Read(Dir::Input);
    // The dialog shows the devices chosen, wherever the server lists them today.
    bool gone = false;
    choice.output = output.Resolve(choice.outputs, gone);
    choice.input = input.Resolve(choice.inputs, gone);
    if (!command) {
        // At start-up the dialog comes only after it was once confirmed with nothing chosen.
        if (output.number != -1 || input.number != -1)
            return true;
        // The start-up dialog begins on the first entry of each list, whatever the lookup above
        // gave.
        choice.output = 0;
        choice.input = 0;
    }
    // A chooser that has been set stands in for the dialog and gives the same kind of answer: an
    // output and an input position, or nothing.
    auto answer = m_soundCardChooser ? m_soundCardChooser(choice) : ShowSoundCardDialog(choice);
    // A cancel writes nothing, so the stored devices stay. Each position is stored along with the
    // list it indexes, because the number alone would not name the device.
    if (answer) {
        StoredSoundDevice::Write(Dir::Output, answer->first, choice.outputs);
        StoredSoundDevice::Write(Dir::Input, answer->second, choice.inputs);
    }
    return true;
}
