#pragma once
// The base layer of the graph object: the analysis buffers, the block being drawn, the settings of
// the waveform and spectrum displays, the octave band tables, the marker table, the level-range
// trackers and the conversions between samples, bins, hertz, notes, levels and pixels.
// The document, the view, the settings exchange and the dialogs use the members directly.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/LogFont.h"
#include "platform/wave/WaveFormat.h"
#include "appbase/FontSettings.h"

namespace platform {
class CDC;
class File;
struct RECT;
}
using platform::CDC;
class CDraw3DWave;
struct DocumentSound;
class GraphViewHost;
class CWaveletFilterBank;

// A rectangle in pixels, right and bottom exclusive.
struct GraphRectangle {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// The last draw request, overwritten by every draw.
struct DrawRequestRecord {
    CDraw3DWave* owner = nullptr;
    GraphViewHost* view = nullptr;
    GraphRectangle client;
    WAVEFORMATEX format;
    const uint8_t* data = nullptr;
    int length = 0;
    CDC* dc = nullptr;
    int fromFile = 0;
};

// One octave band table: centre and edge frequencies in Hz, lowest band first, edges contiguous.
struct OctaveBandTable {
    static constexpr int kCapacity = 220;
    double Centre[kCapacity] = {};
    double Lower[kCapacity] = {};
    double Upper[kCapacity] = {};
    int Count = 0;
};

// The rows of the octave bars of the last paint that drew bars, per channel slot; the spectrum
// text export writes them out.
struct BandRowTable {
    static constexpr int kRows = 300;
    int32_t count[2] = {};
    float bandFreq[2][kRows] = {};
    float level[2][kRows] = {};
    float hold[2][kRows] = {};
};

// Time markers per channel as sample-frame indices; the ".mkf" file is this table's image.
struct MarkerTableRecord {
    static constexpr int kSlots = 100;
    int32_t Count[2] = {};
    int64_t Position[2][kSlots] = {};
    int32_t InUse[2][kSlots] = {};
};

// One detected spectrum peak.
struct PeakPair {
    int bin = 0;
    float level = 0.0f;
};

class CDrawWave {
public:
    // Every analysis buffer holds the largest analysis window.
    static constexpr int kBufferFrames = 1 << 21;
    static constexpr int kMaxPeaks = 100;
    static constexpr float kHoldFloor = -200.0f;
    static constexpr double kRangeUnset = 1e20;   // ShownMax := -kRangeUnset, ShownMin := +kRangeUnset

    CDrawWave();
    ~CDrawWave();
    CDrawWave(const CDrawWave&) = delete;
    CDrawWave& operator=(const CDrawWave&) = delete;

    void LoadSettings();
    void SaveSettings();
    void SetGraphRect(int left, int top, int right, int bottom);
    void SetWaveFormat(const WAVEFORMATEX& format);
    // Channel1Shown and Channel2Shown from ChannelMode and the channels of DataFormat.
    void ChooseShownChannels();

    // The draw entry of every block; Render analyses it and paints the current display mode.
    int Draw(CDC* dc, GraphViewHost* view, const GraphRectangle& client, const WAVEFORMATEX& format,
             const uint8_t* data, int length, int fromFile);
    int Render();

    // Per-block steps of the analysis.
    void ToDb(float* buffer);
    void ResetPeakHold();
    void UpdatePeakHold(float* hold, const float* spectrum);
    // The hold buffers are written only as far as bins have been in use: the entries beyond
    // HoldInUse stand at HoldBeyond without being stored, so that the 16 MB of both cost memory
    // only for the windows analysed. HoldBinsInUse brings the first n entries of both to their
    // value before a block uses them; FillHold sets every entry of both to the value.
    void HoldBinsInUse(int n);
    void FillHold(float value);
    void UpdateBinRange();
    int FindPeaks(int maxCount, PeakPair* out, const float* values, int channel);
    static void SortPeaks(PeakPair* pairs, int count);
    void AxisToBinHz(double axis, double& hz, double& bin);

    // Conversions between samples, bins, hertz, notes and pixels.
    double BinToHz(double bin) const;
    double HzToBin(double hz) const;
    static double HzToNote(double hz);
    static double NoteToHz(double note);
    double BinToAxis(double bin, int logHz) const;
    float SamplesToSeconds(int64_t count) const;
    int64_t FrameToBlockIndex(int64_t frame);
    int64_t XToSample(int x, int c);
    int SampleToX(int64_t frame, int c, int useBlock);
    int ObliqueEdgeX(int y, int c) const;
    static void GetTickStep(double a, double b, double& step, double& first);
    double BandBoundaryNote(double note, int kind, int direction) const;
    const OctaveBandTable* BandTable(int kind) const;   // 1, 2, 3: 1/1, 1/3, 1/12 octave; else null

    // A double pixel coordinate to int: plus 0.5, truncated toward zero, clamped in double first so
    // that huge or non-finite values cannot overflow. Inline: the curves map every bin with it.
    static int ToPixel(double v)
    {
        constexpr double kLimit = 1e9;   // far outside any surface, far inside int
        if (v != v)
            return 0;
        return static_cast<int>((v < -kLimit ? -kLimit : v > kLimit ? kLimit : v) + 0.5);
    }
    // The level mapping of a pane from top to bottom for the range max..min: y = offset + scale * v.
    static void LevelMapping(int top, int bottom, double max, double min, double& scale, double& offset);

    // Level ranges.
    void GetShownRange(double& max, double& min) const;
    void TrackShownRange(double newMax, double newMin);
    int RangeHoldBlocks() const;
    void GetSpectrumRange(double& max, double& min) const;
    void GetWaveRange(double& max, double& min) const;
    void GetChannelRange(const float* buffer, int c, double& max, double& min) const;
    void FreeBuffers();

    // The engine's play position in bytes (0 without a document), and the engine's stop request
    // that the silence auto-stop raises.
    int64_t PlayPosition() const;
    void RaiseStopRequest();
    // A document with a sound loaded is there to give the markers and time labels a meaning.
    bool SoundLoaded() const;
    // The document's WAVE file (false when there is none) and its length in frames (0 when not
    // known). The document class answers them through these two, which are given the graph's
    // document, null when it has none (CDrawWaveDocument.cpp).
    bool GetWavePath(std::string& path) const;
    int64_t DataFrames() const;
    static inline bool (*DocumentWavePath)(const DocumentSound* document, std::string& path) = nullptr;
    static inline int64_t (*DocumentDataFrames)(const DocumentSound* document) = nullptr;
    // Moves the engine's play position to a byte position (rounded down to the block align), sets
    // the main frame's slider to it and redraws the view at once.
    static inline void (*DocumentMoveTo)(DocumentSound* document, int64_t bytes) = nullptr;

    // Brings a sample of channel c to the middle of its pane (the time-marker dialog's jump);
    // returns the byte position moved to.
    int64_t CenterOnSample(int64_t sample, int c);

    // The marker files beside the WAVE file (CDrawWaveMarkers.cpp).
    // The name of the marker file with that extension ("mkf" or "tim") of the WAVE file at wave:
    // its extension replaced, unless the sound itself carries that extension, whose marker file
    // then gets it added, so that no marker file is ever the sound it belongs to.
    static std::string MarkerFileBeside(const std::string& wave, const std::string& extension);
    int GetMarkerFilePath(std::string& path) const;
    void LoadMarkers(int flag);
    int SaveMarkers();
    int IsMarkerFileCurrent();
    // The marker file at the path holds exactly the table (none there: the table is empty).
    bool MarkerFileHoldsTable(const std::string& path) const;
    void ClearMarkers();
    // Writes the table's image to a marker file of that name (a save under a new name takes the
    // table with the sound); false when it could not, which is not told here.
    bool WriteMarkerFile(const std::string& path) const;
    static void TellMarkerFileNotSaved(const std::string& path);
    // The table goes on with the file the document now shows under a new name: its marker file
    // is the new one, and the table is kept, not read again.
    void FollowWaveFile();
    // nBlockAlign, with 0 replaced by 4 (and stored back).
    int BlockAlign();

    // The frame, axes and labels of the waveform and spectrum displays (CDrawWaveFrame.cpp).
    // A colour as drawn on dc: the printed substitute while printing.
    static COLORREF DeviceColor(CDC* dc, COLORREF screen, COLORREF printed);
    int DrawFrame(CDC* dc);
    void DrawAxes(CDC* dc);
    // The frame of a screen paint (background of the graph rectangle, panes, grid, axes, labels)
    // is kept as pixels with the values it was drawn from; a later frame drawn from the same
    // values gets the pixels back instead of being drawn again. Paint sets FrameCacheable for the
    // paints that may use it and then leaves the background to DrawFrame.
    std::string FrameKey(CDC* dc) const;
    struct FramePicture {
        std::string key;
        std::vector<uint32_t> pixels;
        // The values of the last frame drawn and not kept: a frame is kept only when it is drawn
        // again from the same values, so a picture drawn once (the empty graph at start-up, a
        // file's window) holds no copy of a whole window's pixels.
        std::string drawnOnce;
        const CDC* laidOn = nullptr;   // the context whose picture last held these pixels whole
    };
    // The kept frame back over area: on the picture that held it last, only what was drawn over since.
    bool LayKeptFrame(CDC* dc, const platform::RECT& area);
    FramePicture FrameCache;
    int FrameCacheable = 0;
    void DrawLinearFreqAxis(CDC* dc, int c);
    void DrawLogFreqAxis(CDC* dc, int c);
    void DrawOctaveAxis(CDC* dc, int c);
    void DrawTimeAxis(CDC* dc);
    void DrawLissajousAxis(CDC* dc);
    void DrawLevelAxis(CDC* dc, int left, int right, int top1, int bottom1, int top2, int bottom2, int grid);
    void DrawMarkers(CDC* dc, int c, int top, int bottom);
    double FormatLevelLabel(double value, std::string& text, double step);
    double FormatFreqLabel(double position, std::string& text, int hzFlag, int padFlag);

    // The waveform and Lissajous display (CDrawWaveWaveform.cpp).
    void DrawWaveGraph(CDC* dc);
    void DrawWaveTrace(CDC* dc, const float* buffer, double xScale, double xOffset, double yScale, double yOffset,
                       int top, int bottom, int colorIndex, int channel);
    void DrawLissajous(CDC* dc, double xScale, double xOffset, double yScale, double yOffset);

    // The spectrum display (CDrawWaveFFTGraph.cpp). Selector 0 hold curve, 1 live curve, 2 the
    // filled line of the 3-D display.
    void DrawSpectrumGraph(CDC* dc);
    void DrawSpectrumLine(CDC* dc, const float* values, double start, double xScale, double xOffset, double yScale,
                          double yOffset, int left, int top, int right, int bottom, int axisFlag, int selector, int c);
    void DrawSpectrumLineBins(CDC* dc, const float* values, double xScale, double xOffset, double yScale,
                              double yOffset, int left, int top, int right, int bottom, int selector, int c);
    // The column of every bin of a curve's mapping, kept while the mapping stays: block after
    // block the spectrum's curves put the same bins into the same columns.
    struct BinColumns {
        int from = 0, to = -1, axisFlag = -1, axisKind = -1, bins = 0;
        uint32_t rate = 0;
        double xScale = 0, xOffset = 0;
        std::vector<int> x;   // x[i - from]
    };
    BinColumns ColumnCache[2];
    BinColumns WaveColumnCache[2];
    // The columns of map for bins from..to (xOf of each), made again when any of the values differ.
    const int* MapColumns(BinColumns& map, int from, int to, double xScale, double xOffset, int axisFlag,
                          const std::function<int(int)>& xOf);
    void DrawOctaveBars(CDC* dc, const float* values, double xScale, double xOffset, double yScale, double yOffset,
                        int top, int right, int bottom, int selector, int c);
    // One bar of the octave display: drawn between the columns left and right (both left out), at
    // the level of its band, under the band's own centre (a note number).
    struct OctaveBar {
        int left, right;
        double centre, level;
    };
    // The bars the octave display draws of values over channel c's bins with this mapping, in
    // order; beforeBin is told each bin before it joins its band. A bar callback that returns
    // false ends the walk.
    template <typename BeforeBin, typename Bar>
    void WalkOctaveBars(const float* values, double xScale, double xOffset, int right, int c, BeforeBin&& beforeBin,
                        Bar&& bar);
    // The bar of values under column x, or the bar of the band centred on the note (x < 0), in
    // pane c's mapping; false when no bar stands there.
    bool OctaveBarAt(const float* values, int c, int x, double centre, OctaveBar& found);
    bool OctaveCursor() const { return DisplayMode == 1 && Spector != 0 && FFTMemFlag != 0; }
    void DrawPeakLabels(CDC* dc, const float* values, double xScale, double xOffset, int top, int bottom,
                        int axisFlag, int c);
    void DrawCursor(CDC* dc, int arg);
    void AddBandRow(double centre, double value, int selector, int slot);
    // The bins of channel c's shown range that lie inside the block and the buffers.
    bool ReadableBins(int c, int& from, int& to) const;
    COLORREF SelectorColor(CDC* dc, int selector) const;
    // BinToAxis(i, 0) of every bin 0 .. BinCount, kept while the bin count, the rate and the axis
    // kind stay: a curve or a bar walk over a million bins then costs no logarithm per bin.
    const std::vector<double>& BinAxisTable();
    std::vector<double> BinAxis;
    int BinAxisCount = -1;
    uint32_t BinAxisRate = 0;
    int BinAxisKind = -1;

    // The spectrum text export (CDrawWaveExport.cpp): the spectrum shown last as CSV rows between
    // the two limits (in either order), or its octave band rows. path gets the extension "csv".
    // 1 when the file was written, 0 when not (told to the user).
    int SaveSpectrumText(std::string& path, int freqA, int freqB, int freqPlace, int intPlace);

    // Render's painting half: under the drawing lock, the picture of the current mode into its
    // target (CDrawWavePaintTarget.cpp).
    int PaintBlock();

    // Clocks of the analysis: wall seconds for the hold expiry, and a monotonic millisecond clock
    // for the silence auto-stop that neither wraps nor goes back. Tests replace them.
    static int64_t WallSeconds();
    static int64_t MonotonicMs();
    int64_t (*HoldClock)() = &WallSeconds;
    int64_t (*SilenceClock)() = &MonotonicMs;

    // Analysis buffers (kBufferFrames floats each).
    float* ChannelBuf1 = nullptr;
    float* ChannelBuf2 = nullptr;
    float* HoldBuf1 = nullptr;
    float* HoldBuf2 = nullptr;
    float* AverageBuf1 = nullptr;
    float* AverageBuf2 = nullptr;

    // Counts and ranges of the current block.
    int DataCount = 8192;
    int BinCount = 8192;
    int TransformInput = 0;
    int IndexStart[2] = {10, 10};
    int IndexEnd[2] = {2000, 2000};
    WAVEFORMATEX DataFormat;

    // Peak hold, running average and level range.
    int64_t HoldStart = 0;
    int HoldInUse = 0;
    float HoldBeyond = kHoldFloor;
    float LastBin1[2] = {};
    int AverageRestart[2] = {};
    int BlockCount = 0;
    int ChartBlockCount = 0;
    double ShownMax = 0.0;
    double ShownMin = 0.0;
    double RunMax = 0.0;
    double RunMin = 0.0;
    int RunCount = 0;
    int RangeRefresh = 0;
    int Analysed = 0;

    // Silence auto-stop of a recording. LastLoudTime is a reading of SilenceClock, not of MsClock:
    // the record command starts the watch with StartSilenceWatch.
    void StartSilenceWatch();
    int RecordingActive = 0;
    int64_t LastLoudTime = 0;
    float SilenceThreshold = 0.0f;

    // Display state.
    int DisplayMode = 0;
    int FromFile = 0;
    int Channel1Shown = 1;
    int Channel2Shown = 1;
    GraphRectangle GraphRect;
    DrawRequestRecord DrawRequest;
    DocumentSound* Document = nullptr;   // the view's document
    CDC* WindowDC = nullptr;   // the view's, only used here
    int CharWidth = 20;
    int CharHeight = 50;
    int64_t BlockPosition = 0;
    int CaptureStartMs = 0;

    // Octave band tables, built once.
    OctaveBandTable OctaveBands;        // 1/1 octave, 19 bands
    OctaveBandTable ThirdOctaveBands;   // 1/3 octave, 55 bands
    OctaveBandTable TwelfthOctaveBands; // 1/12 octave, 214 bands
    BandRowTable BandRows;

    // Time markers and their mouse state.
    // The table always stands for the file the document is on: it is written to the marker file
    // when it holds changes that file does not have, and emptied or read anew only when the
    // document takes another file (an open, a new recording, a new document). A question that
    // is cancelled, a job that fails or a start that is refused leaves it as it is.
    MarkerTableRecord MarkerTable;
    std::string MarkerPath;
    int SelChannel = 0;
    int SelIndex[2] = {};
    int MarkerDragState = 0;

    // Spectrum cursor.
    int CursorState = 0;
    int CursorChannel = 0;
    int64_t CursorIndex = -1;
    float CursorFreq = 0.0f;
    int CursorDrawn = 0;
    int CursorLastAxis = 0;
    int CursorOldX = 0;
    int CursorOldY = 0;
    int CursorOldTop = 0;
    int CursorOldBottom = 0;

    // Panes and their mappings: x = XOffset + XScale * u, y = YOffset + YScale * v.
    int PaneLeft[2] = {};
    int PaneRight[2] = {};
    int PaneTop[2] = {};
    int PaneBottom[2] = {};
    int PaneShift[2] = {};
    int TwoPanes = 0;
    int OverlayMode = 0;
    double XScale[2] = {};
    double XOffset[2] = {};
    double YScale[2] = {};
    double YOffset[2] = {};

    std::unique_ptr<CWaveletFilterBank> FilterBank;

    // The 3-D projection factors, stored by the 3-D layer.
    double dXFPar = 0.262;
    double dYFPar = 0.134;

    // Stored settings (profile key names; keys that begin with a digit carry an "n" in front).
    FontSettings ScaleFont;
    int FFTMemFlag = 0;
    int YDSP2 = 1;
    int FreqLeftMin = 1;
    int FreqLeftMax = 22050;
    int FreqRightMin = 1;
    int FreqRightMax = 22050;
    int ChannelMode = 0;
    int AutoFlag = 0;
    double FFT16Min = -100.0;
    double FFT16Max = 0.0;
    double FFT8Min2 = 0.0;
    double FFT8Max2 = 1.0;
    int Wave16Min2 = -100;
    int Wave16Max2 = 100;
    int Spector = 0;
    int WaveAutoScaleFlg = 0;
    int WaveLinear = 0;
    int n2ChMethod = 0;
    int HoldFlag = 1;
    int OverlayFlg = 0;
    int HoldAllFlag = 0;
    int HoldTime = 10;
    int MaxRange = 93;
    int n3DSpecTime = 100;
    int n3DFreqTime2 = 100;
    int n3DMapTime = 100;
    int n3DOctTime = 100;
    int n3DColorFlag2 = 0;
    int n3DDirection = 1;
    int Zero = 0;
    int bPeakFindFlg = 0;
    int nNoOfPeak = 4;
    int bAverage = 0;
    int nNoOfAve = 4;
    int nColorStart = 1;
    int nColorEnd = 22050;
    int nOverlap = 50;
    COLORREF AppColor = 0x808040;
    COLORREF FrameColor = 0xFFFFFF;
    COLORREF BaseColor = 0x000000;
    COLORREF SpecColor0 = 0x00FF00;
    COLORREF SpecColor1 = 0x0000FF;
    COLORREF PeakColor = 0x00FFFF;
    int SecFlg = 1;
    int AutoEnd = 0;
    int AutoEndTime = 10;
    int AutoEndLevel = -60;

    // Not stored: the waveform and wavelet displays show the whole window, or WaveRange ms of it.
    int WaveFitFlg = 1;
    double WaveRange = 93.0;

protected:
    // A stored double, or its default when the text holds no finite number ("inf", "nan"): the
    // ranges and factors read this way drive axis walks and divisions.
    static double GetStoredDouble(const char* section, const char* key, double def);

private:
    void AllocateBuffers();
    // The file's table over t (short files leave the rest of t); false when it cannot be opened.
    bool ReadMarkerFile(const std::string& path, MarkerTableRecord& t) const;
    static void ReadInUse(platform::File& file, MarkerTableRecord& t);
};
