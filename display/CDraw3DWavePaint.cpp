// The paint dispatch: one picture of the current display mode into a device context, and the small
// operations the two history displays share.
#include <cstring>

#include "display/CDraw3DWave.h"
#include "platform/gdi/CDC.h"
#include "appbase/CPexamonAppBase.h"
#include "sound/DocumentSound.h"
#include "platform/os/Timing.h"

namespace {
constexpr uint32_t kDefaultBytesPerSecond = 176400;
}

void CDraw3DWave::Paint(CDC* dc)
{
    if (!dc)
        return;
    ChooseShownChannels();

    const bool printing = dc->IsPrinting();
    dc->SetBkMode(OPAQUE);
    if (!printing)
        dc->SetBkColor(AppColor);

    LOGFONTW lf;
    CPexamonAppBase::ScaleLogFont(lf, dc, ScaleFont.LogFont);
    if (!PaintFont || std::memcmp(&PaintFontFrom, &lf, sizeof lf) != 0) {
        PaintFont = std::make_unique<CFont>();
        if (!PaintFont->CreateFontIndirect(&lf))
            PaintFont.reset();
        PaintFontFrom = lf;
    }
    CFont* oldFont = PaintFont ? dc->SelectObject(PaintFont.get()) : nullptr;
    dc->SetTextColor(printing ? 0x000000 : ScaleFont.TextColor);

    // The labels are placed and spaced by the font they are drawn with, on a picture being
    // recorded as well: cells of any other height would stand them off their grid lines and
    // skip those that would fit.
    TEXTMETRICW tm;
    dc->GetTextMetrics(&tm);
    CharWidth = tm.tmAveCharWidth;
    CharHeight = tm.tmHeight;

    if (ShownMax == ShownMin) {
        ShownMax += 1;
        ShownMin -= 1;
    }
    // The waveform and the spectrum get their background with the frame they may keep, the
    // wavelet display around its rows.
    FrameCacheable = (DisplayMode == 0 || DisplayMode == 1) && !printing;
    if (DisplayMode >= 0 && DisplayMode <= 1 && !printing && !FrameCacheable) {
        CBrush background(AppColor);
        dc->FillRect(RECT{GraphRect.left, GraphRect.top, GraphRect.right, GraphRect.bottom}, &background);
    }

    switch (DisplayMode) {
    case 0: DrawWaveGraph(dc); break;
    case 1: DrawSpectrumGraph(dc); break;
    case 2: DrawWaveletGraph(dc); break;
    case 3:
        if (n3DDirection == 1)
            Draw3DFreq(dc);
        else
            Draw3DTime(dc);
        break;
    case 4: DrawTimeFreqChart(dc); break;
    default: break;
    }
    FrameCacheable = 0;
    if (oldFont)
        dc->SelectObject(oldFont);
}

void CDraw3DWave::GetLevelRange(double& max, double& min, bool current)
{
    GetShownRange(max, min);
    if (!AutoFlag) {
        dFrozenMax = max;
        dFrozenMin = min;
        return;
    }
    dHistoryMax = std::max(dHistoryMax, max);
    dHistoryMin = std::min(dHistoryMin, min);
    if (!current) {
        max = dFrozenMax;
        min = dFrozenMin;
    }
}

double CDraw3DWave::GetElapsedSeconds()
{
    if (!Document)
        return 0;
    const CWaveWnd& engine = Document->m_Wave;
    if (engine.m_Recording || engine.m_Monitoring) {
        int elapsed = MsClock() - CaptureStartMs;
        // The clock starts again from 0 every 10,000 seconds.
        if (elapsed < 0)
            elapsed += kMsClockWrap;
        return elapsed / 1000.0;
    }
    if (engine.m_Playing)
        return engine.GetPositionSeconds();
    uint32_t perSecond = DataFormat.nAvgBytesPerSec ? DataFormat.nAvgBytesPerSec : kDefaultBytesPerSecond;
    return double(BlockPosition) / perSecond;
}

void CDraw3DWave::DrawMarkerOverlay(CDC* dc)
{
    if (!Document || !Document->m_bLoaded || !dc)
        return;
    const bool shown[2] = {Channel1Shown != 0, Channel2Shown != 0};
    for (int c = 0; c < 2; ++c) {
        if (!shown[c])
            continue;
        if (DisplayMode == 4)
            DrawMarkers(dc, c, PaneTop[c], PaneBottom[c]);
        else if (DisplayMode == 3)
            DrawMarkers3D(dc, c, PaneTop[c], PaneBottom[c]);
    }
}

int CDraw3DWave::HitTestPane(int x, int y, int& channel)
{
    auto inside = [&](int p) {
        return PaneLeft[p] < x && x < PaneRight[p] && PaneTop[p] < y && y < PaneBottom[p];
    };
    if (Channel1Shown && Channel2Shown) {
        if (inside(0)) {
            channel = 0;
            return 1;
        }
        if (inside(1)) {
            channel = 1;
            return 1;
        }
        return 0;
    }
    if (!inside(0))
        return 0;
    channel = Channel1Shown ? 0 : 1;
    return 1;
}

void CDraw3DWave::DrawSegment(CDC* dc, int x1, int y1, int x2, int y2)
{
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}
