#pragma once
// The split at markers: range files of a WAVE file, each a complete WAVE file of its own, with
// an optional normalisation of each channel to full scale. The view's split and copy commands
// run these inside the progress runner.
#include <cstdint>
#include <string>

#include "platform/wave/WaveFormat.h"
#include "sound/WaveSource.h"

class JobProgress;

constexpr int kRangeBlockBytes = 1248000;

// The default base name of the pieces of path: folder/name-without-extension/basefile.
std::string GetSplitBaseName(const std::string& path);
// The name of piece j: base + "%02d.wav".
std::string SplitPieceName(const std::string& base, int piece);

// The checks before a split, each told to the user: the channel (0 or 1) has markers, and the
// base name's drive has the data length + 1024 bytes free. Makes the base name's folder first.
// 1 when the split may run.
int PrepareSplit(const std::string& base, int channel, int markerCount, int64_t dataLength);

// The pieces at the markers (sorted frame positions): n + 1 pieces 0 .. n. 1 when all were
// written, 0 when one failed (told) or the user cancelled; the pieces before stay complete.
int SplitAtMarkerFrames(const WaveSource& source, const std::string& base, const int64_t* markers, int count,
                        int normalize, JobProgress* progress);

// Frames first .. end - 1 of the source into a new WAVE file with the 82-byte header. total is
// the byte count over which the progress runs (the whole data of a split). 1 on success; 0 on
// failure (told) or cancel, and then the target is removed.
int WriteRangeFile(const WaveSource& source, const std::string& target, int64_t first, int64_t end, int64_t total,
                   int normalize, JobProgress* progress);

// The two passes of the normalisation: each channel's largest and smallest sample (percent of
// full scale, mean kept), then every sample of a channel divided by its peak times 100, clipped.
void FindPeakLevel(const WAVEFORMATEX& format, const uint8_t* block, int bytes, float peak[2], float trough[2]);
void ScaleBlock(const WAVEFORMATEX& format, uint8_t* block, int bytes, float peak[2]);
