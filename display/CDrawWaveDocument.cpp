// What the graph object asks of the document it draws for.
#include "display/CDrawWave.h"

#include <algorithm>
#include <cmath>

bool CDrawWave::GetWavePath(std::string& path) const
{
    // Collected in a local so that the caller's path stays unchanged on failure.
    std::string p;
    if (!DocumentWavePath || !DocumentWavePath(Document, p) || p.empty())
        return false;
    path = p;
    return true;
}

int64_t CDrawWave::DataFrames() const
{
    return DocumentDataFrames ? DocumentDataFrames(Document) : 0;
}

bool CDrawWave::SoundLoaded() const
{
    std::string path;
    return GetWavePath(path);
}

int64_t CDrawWave::CenterOnSample(int64_t sample, int c)
{
    if (c < 0 || c > 1)
        return 0;
    const bool down = DisplayMode == 3 && n3DDirection == 1;   // time runs down that pane
    const int middle = down ? (PaneTop[c] + PaneBottom[c]) / 2 : (PaneLeft[c] + PaneRight[c]) / 2;
    int64_t offset = 0;
    if (XScale[c] != 0) {
        // Inverts the pane mapping: with XOffset 100, XScale 0.5 and middle 500, v is 800, so
        // sample 10000 is centred by moving to frame 9200.
        const double v = (middle - XOffset[c]) / XScale[c];
        // Clamped before the cast, since converting a double outside int64_t's range is undefined.
        offset = std::isfinite(v) ? static_cast<int64_t>(std::clamp(v, -4e18, 4e18)) : 0;
    }
    // A sample less than offset frames from the start cannot reach the middle; the position stops
    // at 0.
    const int64_t bytes = std::max<int64_t>(sample - offset, 0) * BlockAlign();
    if (DocumentMoveTo)
        DocumentMoveTo(Document, bytes);
    return bytes;
}
