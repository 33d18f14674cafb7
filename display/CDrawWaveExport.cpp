// The spectrum text export: one CSV row per bin of the chosen range, or per octave band drawn,
// in the layout of the data's channel count whatever the display shows.
#include <algorithm>
#include <cstdio>
#include <map>
#include <sys/stat.h>
#include <vector>

#include "display/CDrawWave.h"
#include "platform/files/File.h"
#include "platform/ui/MessageBox.h"
#include "sound/DiskSpace.h"
#include "sound/JobProgress.h"
#include "sound/Paths.h"

namespace {

constexpr size_t kWriteChunk = 65536;

// One written column: per row either a value or nothing (a band the channel did not draw).
struct Column {
    const float* bins = nullptr;         // bin rows: values indexed by bin
    std::map<float, float> bands;        // band rows: value by band frequency
};

void Tell(const std::string& text) { platform::ShowMessage(text, std::string(), platform::MB_OK); }

} // namespace

int CDrawWave::SaveSpectrumText(std::string& path, int freqA, int freqB, int freqPlace, int intPlace)
{
    path = ChangeExtension(path, "csv");
    const int lo = std::min(freqA, freqB);
    const int hi = std::max(freqA, freqB);
    const int start = static_cast<int>(HzToBin(lo) + 0.5);
    const int end = static_cast<int>(HzToBin(hi) + 0.5);
    freqPlace = std::clamp(freqPlace, 0, 9);
    intPlace = std::clamp(intPlace, 0, 9);

    if (DataFormat.nChannels > 2) {
        Tell("3 チャンネル以上のデータのスペクトルは保存できません。");
        return 0;
    }
    const int64_t estimate = static_cast<int64_t>(freqPlace + intPlace + 14) * (end - start + 1);
    if (!CheckDiskSpace(path, estimate)) {
        Tell("ディスクスペースが足りないので、ファイルが作れません。");
        return 0;
    }

    // The columns are fixed by the channel count: the level of each channel, then with peak hold
    // the hold of each channel. A value the last paint did not make (a hidden channel, a curve the
    // overlay does not draw) is an empty field.
    const bool stereo = DataFormat.nChannels == 2;
    const int channels = stereo ? 2 : 1;
    const bool shown[2] = {!stereo || Channel1Shown != 0, stereo && Channel2Shown != 0};
    const int overlay = shown[0] && shown[1] ? OverlayMode : 0;
    std::vector<Column> columns;
    std::vector<float> bandFreqs;
    const bool bands = Spector != 0;
    auto bandColumn = [&](int slot, const float* values) {
        Column col;
        const int n = std::clamp<int>(BandRows.count[slot], 0, BandRowTable::kRows);
        for (int j = 0; j < n; j++) {
            col.bands[BandRows.bandFreq[slot][j]] = values[j];
            bandFreqs.push_back(BandRows.bandFreq[slot][j]);
        }
        return col;
    };
    for (int kind = 0; kind < (HoldFlag ? 2 : 1); kind++) {   // level columns, then hold columns
        for (int c = 0; c < channels; c++) {
            Column col;
            if (!shown[c]) {
                // a hidden channel has no spectrum
            } else if (!bands) {
                col.bins = kind == 0 ? (c == 0 ? ChannelBuf1 : ChannelBuf2) : (c == 0 ? HoldBuf1 : HoldBuf2);
            } else if (overlay == 0) {
                // Separate panes: each channel's bars in its own slot, live in level, hold in hold.
                col = bandColumn(c, kind == 0 ? BandRows.level[c] : BandRows.hold[c]);
            } else if (kind == (overlay == 1 ? 0 : 1)) {
                // Overlaid, only the live (1) or only the hold (2) bars are drawn, both channels' in
                // slot 0: channel 1 in level, channel 2 in hold.
                col = bandColumn(0, c == 0 ? BandRows.level[0] : BandRows.hold[0]);
            }
            columns.push_back(std::move(col));
        }
    }
    std::sort(bandFreqs.begin(), bandFreqs.end());
    bandFreqs.erase(std::unique(bandFreqs.begin(), bandFreqs.end()), bandFreqs.end());

    platform::File file;
    if (!file.Open(path, platform::File::ModeWrite | platform::File::ModeCreate | platform::File::ModeTruncate)) {
        Tell("ファイルを作成できませんでした。このファイルは他のアプリケーションで使われています。");
        return 0;
    }
    std::string text;
    platform::WriteStatus status = platform::WriteStatus::Ok;
    auto flush = [&](bool last) {
        if (status == platform::WriteStatus::Ok && (last || text.size() >= kWriteChunk)) {
            status = file.Write(text.data(), text.size());
            text.clear();
        }
    };
    char field[256];
    auto row = [&](double freq, auto valueOf) {
        std::snprintf(field, sizeof field, "%.*f", freqPlace, freq);
        text += field;
        for (size_t k = 0; k < columns.size(); k++) {
            float v;
            text += ',';
            if (valueOf(columns[k], v)) {
                std::snprintf(field, sizeof field, "%.*f", intPlace, static_cast<double>(v));
                text += field;
            }
        }
        text += "\r\n";
        flush(false);
    };
    if (!bands) {
        for (int i = start; i <= end && i < kBufferFrames; i++)
            row(BinToHz(i), [i](const Column& col, float& v) { return col.bins && (v = col.bins[i], true); });
    } else {
        for (float f : bandFreqs)
            row(f, [f](const Column& col, float& v) {
                auto it = col.bands.find(f);
                return it != col.bands.end() && (v = it->second, true);
            });
    }
    flush(true);
    if (status != platform::WriteStatus::Ok) {
        file.Close();
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            std::remove(path.c_str());
        TellWriteFailure(status, path);
        return 0;
    }
    return 1;
}
