// The order of the marker table and the markers the mouse adds.
#include <algorithm>

#include "display/CDraw3DWave.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr int kSlots = MarkerTableRecord::kSlots;
// The mouse leaves the last slots to blank detection, which may fill all of them.
constexpr int kMouseMarkers = 97;

} // namespace

void CDraw3DWave::SwapMarkers(int channel, int i, int j)
{
    std::swap(MarkerTable.Position[channel][i], MarkerTable.Position[channel][j]);
    std::swap(MarkerTable.InUse[channel][i], MarkerTable.InUse[channel][j]);
}

void CDraw3DWave::SortMarkers()
{
    MarkerTableRecord& t = MarkerTable;
    for (int c = 0; c < 2; ++c) {
        // In-use entries to the front, then Count is where the free ones begin.
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (int i = 0; i < kSlots - 1; ++i)
                for (int j = i + 1; j < kSlots; ++j)
                    if (t.InUse[c][i] < t.InUse[c][j]) {
                        SwapMarkers(c, i, j);
                        swapped = true;
                    }
        }
        int count = 0;
        while (count < kSlots && t.InUse[c][count] != 0)
            ++count;
        t.Count[c] = count;
        // Ascending positions; equal ones keep their places.
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (int i = 0; i < count - 1; ++i)
                for (int j = i + 1; j < count; ++j)
                    if (t.Position[c][j] < t.Position[c][i]) {
                        SwapMarkers(c, i, j);
                        swapped = true;
                    }
        }
    }
}

int CDraw3DWave::TimeAxisHit(POINT point, int& channel, int& coordinate)
{
    if (DisplayMode == 3) {
        int baseX;
        if (!HitTest3DPane(point.x, point.y, channel, baseX))
            return 0;
        coordinate = n3DDirection == 1 ? point.y : baseX;
        return 1;
    }
    if (!HitTestPane(point.x, point.y, channel))
        return 0;
    coordinate = point.x;
    return 1;
}

int CDraw3DWave::AddMarkerAt(POINT point)
{
    int c, at;
    if (!TimeAxisHit(point, c, at))
        return 0;
    MarkerTableRecord& t = MarkerTable;
    // A marker being dragged goes back into the slot it left, however full the channel is.
    const bool dragged = MarkerDragState == 2;
    if (!dragged && t.Count[c] >= kMouseMarkers) {
        platform::ShowMessage("これ以上マーカーは登録できません。", std::string(),
                              platform::MB_OK | platform::MB_ICONWARNING);
        return 0;
    }
    // The picture may reach past the end of the sound (its last window): a marker there stays on
    // the sound's last frame, where reading the marker file back would put it.
    const int64_t frames = DataFrames();
    const int64_t sample = std::clamp<int64_t>(XToSample(at, c), 0, frames > 0 ? frames : INT64_MAX);
    int slot = 0;
    while (slot < kSlots && t.InUse[c][slot] != 0)
        ++slot;
    if (slot == kSlots)
        return 0;
    t.Position[c][slot] = sample;
    t.InUse[c][slot] = 1;
    SortMarkers();
    for (int i = 0; i < kSlots; ++i)
        if (t.InUse[c][i] && t.Position[c][i] == sample) {
            SelChannel = c;
            SelIndex[c] = i;
            break;
        }
    return 1;
}
