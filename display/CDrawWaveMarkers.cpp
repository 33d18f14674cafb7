// The time markers' files beside the WAVE file: ".mkf", the table's own image, and the older
// ".tim" form with 32-bit positions, which is still read. Both are little-endian, without header.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

#include "appbase/CPexamonAppBase.h"
#include "display/CDrawWave.h"
#include "platform/files/File.h"
#include "platform/ui/MessageBox.h"
#include "sound/Common.h"
#include "sound/Paths.h"

namespace {

constexpr int kSlots = MarkerTableRecord::kSlots;
constexpr size_t kCountBytes = 2 * sizeof(int32_t);
constexpr size_t kPositionBytes = 2 * kSlots * sizeof(int64_t);
constexpr size_t kOldPositionBytes = 2 * kSlots * sizeof(int32_t);
constexpr size_t kInUseBytes = 2 * kSlots * sizeof(int32_t);

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The machine's integers are little-endian like the files (x86-64, and every target we build
// for); the byte copies below rely on it.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "marker files are little-endian");

} // namespace

std::string CDrawWave::MarkerFileBeside(const std::string& wave, const std::string& extension)
{
    // Only the WAVE file's own extension is replaced: a dot in a folder's name changes nothing.
    const std::string path = ChangeExtension(wave, extension);
    return path == wave ? wave + "." + extension : path;
}

int CDrawWave::GetMarkerFilePath(std::string& path) const
{
    std::string wave;
    if (!GetWavePath(wave))
        return 0;
    const std::string mkf = MarkerFileBeside(wave, "mkf");
    if (Exists(mkf)) {
        path = mkf;
        return 1;
    }
    const std::string tim = MarkerFileBeside(wave, "tim");
    path = Exists(tim) ? tim : mkf;
    return 1;
}

bool CDrawWave::ReadMarkerFile(const std::string& path, MarkerTableRecord& t) const
{
    platform::File file;
    if (!file.Open(path, platform::File::ModeRead))
        return false;
    // Short reads leave the rest of the table as it was; what a file says is kept within the
    // table and the data, whatever the file holds.
    int32_t counts[2];
    const size_t gotCounts = file.Read(counts, kCountBytes);
    for (int c = 0; c < 2; ++c)
        if (gotCounts >= (c + 1) * sizeof(int32_t))
            t.Count[c] = std::clamp(counts[c], 0, kSlots);
    if (gotCounts == kCountBytes) {
        if (GetExtension(path) == "tim") {
            int32_t old[2][kSlots];
            const size_t got = file.Read(old, kOldPositionBytes);
            const size_t values = got / sizeof(int32_t);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < t.Count[c]; ++i)
                    if (size_t(c) * kSlots + i < values)
                        t.Position[c][i] = old[c][i];
            if (got == kOldPositionBytes)
                ReadInUse(file, t);
        } else {
            int64_t positions[2][kSlots];
            const size_t got = file.Read(positions, kPositionBytes);
            const size_t values = got / sizeof(int64_t);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kSlots; ++i)
                    if (size_t(c) * kSlots + i < values)
                        t.Position[c][i] = positions[c][i];
            if (got == kPositionBytes)
                ReadInUse(file, t);
        }
    }
    file.Close();
    const int64_t frames = DataFrames();
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kSlots; ++i)
            t.Position[c][i] = std::clamp<int64_t>(t.Position[c][i], 0, frames > 0 ? frames : INT64_MAX);
    return true;
}

void CDrawWave::LoadMarkers(int flag)
{
    std::string path;
    if (flag == 1) {
        if (!GetMarkerFilePath(path))
            return;
    } else {
        path = MarkerPath;
    }
    if (!ReadMarkerFile(path, MarkerTable))
        ClearMarkers();
    MarkerDragState = 0;
    if (flag == 1) {
        SelChannel = 0;
        SelIndex[0] = SelIndex[1] = 0;
    }
    MarkerPath = path;
}

void CDrawWave::ReadInUse(platform::File& file, MarkerTableRecord& t)
{
    int32_t inUse[2][kSlots];
    const size_t got = file.Read(inUse, kInUseBytes);
    const size_t values = got / sizeof(int32_t);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kSlots; ++i)
            if (size_t(c) * kSlots + i < values)
                t.InUse[c][i] = inUse[c][i] != 0 ? 1 : 0;
}

void CDrawWave::ClearMarkers()
{
    MarkerTable = MarkerTableRecord{};
    std::string path;
    if (GetMarkerFilePath(path))
        MarkerPath = path;
}

void CDrawWave::FollowWaveFile()
{
    std::string path;
    if (GetMarkerFilePath(path))
        MarkerPath = path;
}

int CDrawWave::IsMarkerFileCurrent()
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonAppBase::m_csDraw);
    MarkerDragState = 0;
    return MarkerFileHoldsTable(MarkerPath) ? 1 : 0;
}

bool CDrawWave::MarkerFileHoldsTable(const std::string& path) const
{
    // The file is read beside the table, never into it: a live block drawn meanwhile shows the
    // table, not what the file held.
    std::lock_guard<std::recursive_mutex> hold(CPexamonAppBase::m_csDraw);
    MarkerTableRecord stored = MarkerTable;
    if (!ReadMarkerFile(path, stored))
        stored = MarkerTableRecord{};
    for (int c = 0; c < 2; ++c) {
        const int n = std::clamp(MarkerTable.Count[c], 0, kSlots);
        if (stored.Count[c] != MarkerTable.Count[c] ||
            std::memcmp(stored.Position[c], MarkerTable.Position[c], n * sizeof(int64_t)) != 0 ||
            std::memcmp(stored.InUse[c], MarkerTable.InUse[c], n * sizeof(int32_t)) != 0)
            return false;
    }
    return true;
}

int CDrawWave::SaveMarkers()
{
    std::string path;
    {
        // The table written is the one compared: no block of the refresh thread falls between.
        std::lock_guard<std::recursive_mutex> hold(CPexamonAppBase::m_csDraw);
        // Compared with the file it would write, which is the one beside the sound shown now, not
        // the one the table was last read from or written to (the sound may have moved since).
        MarkerDragState = 0;
        std::string wave;
        if (!GetMarkerFilePath(path) || MarkerFileHoldsTable(path) || !GetWavePath(wave))
            return 1;
        // A table read from a ".tim" file is written as ".mkf", which is read first from then on.
        path = MarkerFileBeside(wave, "mkf");
        if (WriteMarkerFile(path)) {
            MarkerPath = path;
            return 1;
        }
    }
    TellMarkerFileNotSaved(path);
    return 0;
}

bool CDrawWave::WriteMarkerFile(const std::string& path) const
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonAppBase::m_csDraw);
    platform::File file;
    const MarkerTableRecord& t = MarkerTable;
    const bool written =
        file.Open(path, platform::File::ModeWrite | platform::File::ModeCreate | platform::File::ModeTruncate) &&
        file.Write(t.Count, kCountBytes) == platform::WriteStatus::Ok &&
        file.Write(t.Position, kPositionBytes) == platform::WriteStatus::Ok &&
        file.Write(t.InUse, kInUseBytes) == platform::WriteStatus::Ok;
    file.Close();
    return written;
}

void CDrawWave::TellMarkerFileNotSaved(const std::string& path)
{
    platform::ShowMessage(FormatText("マーカーファイル %s を保存できませんでした。", path.c_str()), std::string(),
                          platform::MB_OK | platform::MB_ICONERROR);
}
