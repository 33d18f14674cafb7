#include "app/view/CPexamonView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <wx/app.h>
#include <wx/dc.h>

#include "app/view/CPexamonViewCanvas.h"
#include "platform/files/DocumentsFolder.h"
#include "platform/profile/Profile.h"
#include "app/CPexamonApp.h"
#include "app/document/CPexamonDoc.h"

wxIMPLEMENT_DYNAMIC_CLASS(CPexamonView, wxView);

namespace {

const char kSection[] = "Parameter";
// The size of a picture copy, whatever the window's size.
constexpr int kPictureWidth = 1600;
constexpr int kPictureHeight = 800;

} // namespace

CPexamonView::CPexamonView()
    : m_Picture([this] {
          // Called while the picture's context flushes, on either thread, under the drawing lock:
          // only a repaint is queued, so the drawing thread never waits for this one.
          std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
          if (CPexamonViewCanvas* canvas = m_pCanvas)
              canvas->ShowPictureChangesSoon();
      })
{
    auto& profile = platform::Profile::Instance();
    DisplayMode = profile.GetInt(kSection, "FFTFlg", 1);
    CPexamonApp::m_pView = this;
    m_graph.DrawTick = &CPexamonApp::UpdateDisplay;
    // What the graph's markers ask of the document: its file and its length in frames.
    CDrawWave::DocumentWavePath = [](const DocumentSound* doc, std::string& path) {
        if (!doc || !doc->m_bLoaded)
            return false;
        path = doc->m_CurrentPath;
        return true;
    };
    CDrawWave::DocumentDataFrames = [](const DocumentSound* doc) -> int64_t {
        if (!doc)
            return 0;
        // In the file's own frames, also while a capture runs in another format.
        const int align = doc->m_bLoaded ? doc->m_OpenedFormat.nBlockAlign : doc->m_Wave.m_WaveFormat.nBlockAlign;
        return align ? doc->m_Wave.m_DataLength / align : 0;
    };
    CDrawWave::DocumentMoveTo = [](DocumentSound* doc, int64_t bytes) {
        if (!doc)
            return;
        doc->m_Wave.SetPosition(bytes);
        if (CPexamonDoc* pexamon = CPexamonApp::m_pDoc) {
            pexamon->Frame().SetSliderPos(doc->m_Wave.m_Position);
            if (CPexamonView* view = pexamon->GetView())
                view->DrawNow();
        }
    };
    m_nDrawTarget = 0;
    ResetRanges(DisplayMode == 1 || DisplayMode == 3 || DisplayMode == 4 ? 1 : 0);
    CopyFileName = profile.GetString(kSection, "CopyFileName", platform::DocumentsFolder() + "/copy.wav");
    DividFlg = profile.GetInt(kSection, "DividFlg", 0);
    NormalizeFlg = profile.GetInt(kSection, "NormalizeFlg", 1);
    FreqMinSave = profile.GetInt(kSection, "FreqMinSave", 500);
    FreqMaxSave = profile.GetInt(kSection, "FreqMaxSave", 3000);
    FreqPlace = profile.GetInt(kSection, "FreqPlace", 2);
    IntPlace = profile.GetInt(kSection, "IntPlace", 2);
    AutoBlankLevel = profile.GetInt(kSection, "AutoBlankLevel", -60);
    AutoBlankTime = profile.GetInt(kSection, "AutoBlankTime", 1000);
    BindJobCommands();
}

CPexamonView::~CPexamonView()
{
    // The refresh thread draws on this view's picture: it ends before anything here goes.
    m_graph.StopDrawThread();
    CloseTimeMarkerDialog();
    DestroyCanvas();
    auto& profile = platform::Profile::Instance();
    profile.WriteInt(kSection, "FFTFlg", DisplayMode);
    profile.WriteString(kSection, "CopyFileName", CopyFileName);
    profile.WriteInt(kSection, "DividFlg", DividFlg);
    profile.WriteInt(kSection, "NormalizeFlg", NormalizeFlg);
    profile.WriteInt(kSection, "FreqMinSave", FreqMinSave);
    profile.WriteInt(kSection, "FreqMaxSave", FreqMaxSave);
    profile.WriteInt(kSection, "FreqPlace", FreqPlace);
    profile.WriteInt(kSection, "IntPlace", IntPlace);
    profile.WriteInt(kSection, "AutoBlankLevel", AutoBlankLevel);
    profile.WriteInt(kSection, "AutoBlankTime", AutoBlankTime);
    if (CPexamonApp::m_pView == this)
        CPexamonApp::m_pView = nullptr;
}

CPexamonDoc* CPexamonView::GetDocument() const
{
    return wxDynamicCast(wxView::GetDocument(), CPexamonDoc);
}

bool CPexamonView::OnCreate(wxDocument* doc, long flags)
{
    if (!wxView::OnCreate(doc, flags))
        return false;
    wxWindow* parent = GetFrame() ? GetFrame() : wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!parent || !CreateCanvas(parent))
        return false;
    if (!GetFrame())
        SetFrame(parent);
    return true;
}

bool CPexamonView::OnClose(bool deleteWindow)
{
    if (!wxView::OnClose(deleteWindow))
        return false;
    if (deleteWindow)
        DestroyCanvas();
    return true;
}

bool CPexamonView::CreateCanvas(wxWindow* parent)
{
    if (m_pCanvas)
        return true;
    auto* canvas = new CPexamonViewCanvas(parent, this);
    {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        m_pCanvas = canvas;
    }
    AttachSurfaces();
    const wxSize size = canvas->GetClientSize();
    OnSize(size.x, size.y);
    // The frame lays its children out on a size event; one that came before the canvas existed
    // (a window restored to its stored place) has not placed it.
    parent->SendSizeEvent();
    return true;
}

void CPexamonView::AttachSurfaces()
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    m_graph.WindowDC = m_Picture.GetDC();
}

void CPexamonView::DetachSurfaces()
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    m_graph.WindowDC = nullptr;
}

void CPexamonView::CanvasGone(CPexamonViewCanvas* canvas)
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    if (m_pCanvas != canvas)
        return;
    m_pCanvas = nullptr;
    DetachSurfaces();
}

void CPexamonView::DestroyCanvas()
{
    CPexamonViewCanvas* canvas;
    {
        // A live block either has been shown or finds no window to draw on.
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        canvas = m_pCanvas;
        if (canvas)
            CanvasGone(canvas);
    }
    if (canvas)
        canvas->Destroy();
}

void CPexamonView::OnInitialUpdate()
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    m_graph.Document = CPexamonApp::m_pDoc ? CPexamonApp::m_pDoc : GetDocument();
    Invalidate();
    m_graph.RunCount = 0;
    m_graph.ResetPeakHold();
    m_graph.AverageRestart[0] = m_graph.AverageRestart[1] = 1;
    m_graph.BlockCount = 0;
    m_graph.LoadMarkers(1);
    m_graph.CursorState = 0;
    m_nMouseMoves = 0;
}

void CPexamonView::OnUpdate(wxView*, wxObject*)
{
    Invalidate();
}

void CPexamonView::OnChangeFilename()
{
    // From the file name itself, which every open, save and recording sets, not from the
    // document's title, which some of them set only afterwards.
    wxWindow* frame = GetFrame();
    const CPexamonDoc* doc = GetDocument();
    if (!frame || !doc)
        return;
    frame->SetLabel(wxFileNameFromPath(doc->GetFilename()) + " - " + CPexamonApp::kAppName);
}

void CPexamonView::Invalidate()
{
    if (m_pCanvas) {
        m_pCanvas->RequestRedraw();
        m_pCanvas->Refresh(true);
    }
}

void CPexamonView::DrawNow()
{
    if (!m_graph.WindowDC)
        return;
    OnDraw(m_Picture.GetDC());
}

void CPexamonView::OnDraw(wxDC*)
{
    // The screen shows the window picture (the canvas paints it); printing has its own path.
}

void CPexamonView::OnSize(int width, int height)
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    m_rcClient = RECT{0, 0, std::max(width, 0), std::max(height, 0)};
    m_Picture.Resize(width, height, m_graph.AppColor);
    m_graph.bRelayout3D = m_graph.bRelayoutChart = 1;
}

bool CPexamonView::FileLoaded() const
{
    const CPexamonDoc* doc = GetDocument();
    return doc && doc->m_bLoaded;
}

bool CPexamonView::SoundRuns() const
{
    const CPexamonDoc* doc = GetDocument();
    if (!doc)
        return false;
    const CWaveWnd& w = doc->m_Wave;
    return (w.m_Recording || w.m_Monitoring || (w.m_Playing && !w.m_Paused)) && !w.m_Looping;
}

bool CPexamonView::Busy() const
{
    const CPexamonDoc* doc = GetDocument();
    if (!doc)
        return false;
    const CWaveWnd& w = doc->m_Wave;
    return w.m_Recording || w.m_Monitoring || w.m_PlayPressed || w.m_Playing || w.m_Looping;
}

void CPexamonView::OnDraw(CDC* dc)
{
    if (!dc)
        return;
    // The whole file drawing runs between two live blocks; the refresh thread draws nothing meanwhile.
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    m_graph.DisplayMode = DisplayMode;
    if (dc->IsPrinting())
        m_rcClient = m_rcPrintPage.right > m_rcPrintPage.left ? m_rcPrintPage : RECT{0, 0, dc->Width(), dc->Height()};
    else if (m_nDrawTarget == 1)
        m_rcClient = RECT{0, 0, kPictureWidth, kPictureHeight};
    else
        m_rcClient = RECT{0, 0, m_Picture.Width(), m_Picture.Height()};
    m_graph.bRelayout3D = m_graph.bRelayoutChart = 1;
    if (SoundRuns())
        return;
    CPexamonDoc* doc = GetDocument();
    if (!doc)
        return;
    CWaveWnd& w = doc->m_Wave;
    if (w.m_Position < 0)
        w.m_Position = 0;
    if (!doc->m_bLoaded) {
        m_graph.SetGraphRect(m_rcClient.left, m_rcClient.top, m_rcClient.right, m_rcClient.bottom);
        m_graph.Paint(dc);
        dc->Flush();
        return;
    }
    if (!doc->m_bFirstDraw) {
        doc->m_bFirstDraw = 1;
        w.SizeBuffers(CWaveWnd::kPlayback);
    }
    switch (DisplayMode) {
    case 0:
    case 1:
    case 2:
        m_graph.BlockPosition = w.m_Position;
        w.ReadWindow(doc->m_CurrentPath, w.m_Position, 0);
        DrawFileBlock(dc, w.m_WindowBytes, w.m_WindowBuffer.get());
        break;
    case 3:
    case 4:
        doc->Frame().BeginWaitCursor();
        DrawFileHistory(dc, doc->m_CurrentPath);
        doc->Frame().EndWaitCursor();
        break;
    default:
        break;
    }
}

namespace {

GraphRectangle ToGraphRect(const RECT& r)
{
    GraphRectangle g;
    g.left = r.left;
    g.right = r.right;
    g.top = r.top;
    g.bottom = r.bottom;
    return g;
}

} // namespace

void CPexamonView::DrawFileBlock(CDC* dc, int bytes, const uint8_t* data)
{
    CPexamonDoc* doc = GetDocument();
    if (!doc)
        return;
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    CWaveWnd& w = doc->m_Wave;
    WAVEFORMATEX format;
    w.GetWaveFormat(format);
    SetBlockSpan(w.m_BufferFlag);
    m_graph.Draw(dc, this, ToGraphRect(m_rcClient), format, data, bytes, 1);
    SetFlatShownRange(w, w.m_WindowBytes, format);
}

void CPexamonView::SetFlatShownRange(CWaveWnd& w, int windowBytes, const WAVEFORMATEX& format) const
{
    // The samples as the drawers placed them: the waveform from the analysis's first shown index
    // to its last (the newest part of the window when zoomed), the wavelet rows from the window's
    // start; the spectrum always covers its whole window.
    const CDraw3DWave& g = m_graph;
    const int64_t align = format.nBlockAlign;
    int64_t first = 0, count = windowBytes / std::max<int64_t>(align, 1);
    if (align > 0 && g.DataCount > 0 && g.DataCount <= count) {
        if (DisplayMode == 0) {
            first = std::clamp<int64_t>(g.IndexStart[0], 0, g.DataCount - 1);
            count = std::clamp<int64_t>(g.IndexEnd[0], first, g.DataCount - 1) - first + 1;
        } else if (DisplayMode == 2) {
            double span;
            if (const int last = g.LastShownIndex(g.DataCount, span); last >= 0)
                count = last + 1;
        }
    }
    w.m_ShownOffset = static_cast<int>(first * std::max<int64_t>(align, 1));
    w.m_ShownRange = static_cast<int>(std::min<int64_t>(count * std::max<int64_t>(align, 1), windowBytes));
}

void CPexamonView::DrawLiveBlock(CDC* dc, int bytes, const uint8_t* data)
{
    CPexamonDoc* doc = GetDocument();
    if (!doc)
        return;
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    CWaveWnd& w = doc->m_Wave;
    WAVEFORMATEX format;
    w.GetWaveFormat(format);
    const int windowBytes = w.m_WindowBytes;
    if (DisplayMode == 3 || DisplayMode == 4) {
        m_graph.DisplayMode = DisplayMode;
        const int64_t step = GetOverlapStep(windowBytes, m_graph.nOverlap);
        // The markers of the history pictures are placed by the line step.
        m_graph.nLineStep = static_cast<int>(step);
        w.m_ShownRange = static_cast<int>(m_graph.GetLineCount() * step + windowBytes);
        w.m_ShownOffset = 0;
    }
    SetBlockSpan(w.m_BufferFlag);
    m_graph.Draw(dc, this, ToGraphRect(m_rcClient), format, data, bytes, 0);
    if (DisplayMode != 3 && DisplayMode != 4)
        SetFlatShownRange(w, windowBytes, format);
}

void CPexamonView::DrawFileHistory(CDC* dc, const std::string& path)
{
    CPexamonDoc* doc = GetDocument();
    if (!doc)
        return;
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    CWaveWnd& w = doc->m_Wave;
    WAVEFORMATEX format;
    w.GetWaveFormat(format);
    SetBlockSpan(w.m_BufferFlag);
    if (DisplayMode != 3 && DisplayMode != 4)
        return;
    m_graph.DisplayMode = DisplayMode;
    const int lines = m_graph.GetLineCount();
    m_graph.BlockCount = 0;
    m_graph.CursorDrawn = 0;
    m_graph.bRelayout3D = m_graph.bRelayoutChart = 1;
    const int windowBytes = w.m_WindowBytes;
    const int64_t step = GetOverlapStep(windowBytes, m_graph.nOverlap);
    m_graph.nLineStep = static_cast<int>(step);
    const int64_t span = lines * step + windowBytes;
    int64_t p = w.m_Position;
    if (p + span > w.m_DataLength)
        p = w.m_DataLength - span;
    if (p < 0)
        p = 0;
    w.m_Position = p;
    const GraphRectangle rect = ToGraphRect(m_rcClient);
    // A file that cannot be read any more (deleted or moved away since it was opened) is drawn
    // as silence of its length: the display's own empty picture, not what the window held before.
    const bool readable = w.ReadWindow(path, p, 0) == windowBytes;
    const int64_t dataLength = w.m_DataLength;
    // Line n is the window that starts at P + n x step, so that the picture covers the span
    // that loop play repeats and the range copy writes, and the clamp above keeps it in the data.
    auto drawLine = [&](int n) {
        const int64_t at = p + n * step;
        m_graph.BlockPosition = at;
        if (!readable) {
            if (at + windowBytes > dataLength)
                return false;
            std::memset(w.m_WindowBuffer.get(), 0,
                        static_cast<size_t>(std::clamp(windowBytes, 0, CWaveWnd::kWindowBufferBytes)));
        } else if (w.ReadWindow(path, at, 0) != windowBytes)
            return false;
        m_graph.Draw(dc, this, rect, format, w.m_WindowBuffer.get(), windowBytes, 1);
        return true;
    };
    if (DisplayMode == 3 && m_graph.n3DDirection == 1) {
        for (int n = lines; n >= 0; --n)
            if (p + n * step >= 0)
                drawLine(n);
    } else {
        for (int n = 0; n <= lines; ++n)
            if (!drawLine(n))
                break;
    }
    // A page or a picture holds its markers itself; the window's are drawn over the window.
    m_graph.DrawMarkerOverlay(dc && (dc->IsPrinting() || m_nDrawTarget == 1) ? dc : m_graph.WindowDC);
    w.m_ShownRange = static_cast<int>(m_graph.GetLineCount() * step + windowBytes);
    w.m_ShownOffset = 0;
}

int CPexamonView::GetOverlapStep(int windowBytes, int overlap)
{
    const int64_t s = (100 - static_cast<int64_t>(overlap)) * windowBytes / 100;
    // The step follows the format the engine runs now: the graph's format may still be that of
    // an older block, and a step off the frames would mix the channels.
    int align = 0;
    if (const CPexamonDoc* doc = GetDocument())
        align = doc->m_Wave.m_WaveFormat.nBlockAlign;
    else
        align = m_graph.DataFormat.nBlockAlign;
    if (align == 0)
        align = 4;
    return static_cast<int>(s - s % align);
}

int CPexamonView::SetBlockSpan(int bufferFlag)
{
    static const int kCdRates[] = {11, 23, 46, 93, 185, 372, 743, 1486, 2972, 5944, 11889};
    static const int kOtherRates[] = {11, 21, 43, 85, 171, 341, 683, 1365, 2731, 5461, 10922};
    constexpr int kOtherFlagSpan = 372;
    const uint32_t rate = m_graph.DataFormat.nSamplesPerSec;
    const bool cdFamily = rate == 11025 || rate == 22050 || rate == 44100;
    int span = kOtherFlagSpan;
    if (bufferFlag >= 0 && bufferFlag <= 10)
        span = cdFamily ? kCdRates[bufferFlag] : kOtherRates[bufferFlag];
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    m_graph.MaxRange = span;
    if (m_graph.WaveFitFlg || m_graph.WaveRange > m_graph.MaxRange)
        m_graph.WaveRange = m_graph.MaxRange;
    return span;
}

void CPexamonView::ResetRanges(int flag)
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    m_graph.RunCount = 10000;
    m_graph.RangeRefresh = 1;
    if (flag) {
        m_graph.ShownMax = m_graph.RunMax = -CDrawWave::kRangeUnset;
        m_graph.ShownMin = m_graph.RunMin = CDrawWave::kRangeUnset;
    } else {
        m_graph.ShownMax = m_graph.RunMax = m_graph.ShownMin = m_graph.RunMin = 0;
    }
}
