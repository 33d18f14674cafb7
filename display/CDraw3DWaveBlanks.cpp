// Blank detection: a time marker wherever a channel has been silent for the chosen time.
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "display/CDraw3DWave.h"
#include "platform/files/File.h"
#include "appbase/CPexamonAppBase.h"
#include "sound/JobProgress.h"
#include "sound/SampleConversion.h"
#include "platform/os/Timing.h"

// Runs the scan through the view's progress runner; without a view the answer is 0. The job copies
// the source but holds the graph by pointer, so the graph must outlive it.
int CDraw3DWave::AutoDetectBlanks(const WaveSource& source, int levelDb, int timeMs, GraphViewHost* view)
{
    if (!view)
        return 0;
    return view->RunBlankJob(source.path, [this, source, levelDb, timeMs](JobProgress* progress) {
        return DetectBlanks(source, levelDb, timeMs, progress);
    });
}

int CDraw3DWave::DetectBlanks(const WaveSource& source, int levelDb, int timeMs, JobProgress* progress)
{
    platform::File file;
    if (!file.Open(source.path, platform::File::ModeRead))
        return 0;
    // A copy, so the fallback of 4 bytes a frame stays local; a zero would be a division by zero
    // below. At 4 bytes a block holds 9600000 / 4 = 2400000 frames.
    WAVEFORMATEX format = source.format;
    if (format.nBlockAlign == 0)
        format.nBlockAlign = 4;
    const int align = format.nBlockAlign;
    const int blockFrames = kBlankBlockBytes / align;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kBlankBlockBytes]);
    std::unique_ptr<float[]> samples(new (std::nothrow) float[2 * static_cast<size_t>(blockFrames)]);
    if (!block || !samples || file.Seek(source.dataOffset) != source.dataOffset)
        return 0;
    float* channel[2] = {samples.get(), samples.get() + blockFrames};
    // The level becomes an amplitude on a scale where 0 dB is 100: -40 dB gives 0.01 * 100 = 1.
    const float threshold = static_cast<float>(std::pow(10.0, levelDb / 20.0) * 100.0);
    const int64_t minimum = MsToSamples(timeMs, format.nSamplesPerSec);
    const int channels = std::min<int>(format.nChannels, 2);

    // The scan fills a table of its own; the graph's table changes once, under the drawing lock.
    MarkerTableRecord found;
    // Kept outside the block loop, so a silence that spans two blocks counts as one run.
    int64_t run[2] = {}, frameIndex[2] = {};
    int armed[2] = {1, 1};
    // The data only: bytes of other chunks after it are no samples.
    const int64_t length = source.dataLength;
    int64_t done = 0;
    double reported = 0.0;
    for (;;) {
        const double percent = length == 0 ? 100.0 : static_cast<double>(done) * 100.0 / static_cast<double>(length);
        // Cancelling is looked for only here, when progress has moved by more than one percent;
        // the markers found by then are still stored below.
        if (percent > reported + 1.0) {
            if (JobCancelled(progress))
                break;
            JobSetProgress(progress, static_cast<int>(percent), 100);
            reported = percent;
        }
        const int64_t want = std::min<int64_t>(kBlankBlockBytes, length - done);
        const size_t got = want > 0 ? file.Read(block.get(), want) : 0;
        done += static_cast<int64_t>(got);
        const int frames = static_cast<int>(got) / align;
        if (frames > 0)
            PcmToFloat(format, block.get(), frames * align, channel[0], channel[1], 0);
        for (int c = 0; c < channels; c++) {
            const float* x = channel[c];
            for (int i = 0; i < frames; i++, frameIndex[c]++) {
                // Each silence gives one marker at most. With a minimum of 100 frames and silence
                // from frame 1000, the run reaches 101 at frame 1100, which is the position
                // stored; only a sample above the threshold arms the channel again.
                if (std::fabs(x[i]) > threshold) {
                    armed[c] = 1;
                    run[c] = 0;
                } else if (++run[c] > minimum && armed[c]) {
                    armed[c] = 0;
                    if (found.Count[c] < MarkerTableRecord::kSlots) {
                        found.Position[c][found.Count[c]] = frameIndex[c];
                        found.InUse[c][found.Count[c]] = 1;
                        found.Count[c]++;
                    }
                }
            }
        }
        if (static_cast<int64_t>(got) < kBlankBlockBytes || done >= length)
            break;
    }
    file.Close();
    {
        // The selection goes back to the first entry because the old indexes belong to the
        // replaced table. The lock is released before the markers are saved.
        std::lock_guard<std::recursive_mutex> hold(CPexamonAppBase::m_csDraw);
        MarkerTable = found;
        SelChannel = 0;
        SelIndex[0] = SelIndex[1] = 0;
        SortMarkers();
    }
    // The result is stored beside the file at once; a file that cannot be written is told there.
    SaveMarkers();
    return 1;
}
