// The view's display-mode, channel, hold-reset, font and time-marker commands and the update
// rules of every command of the view.
#include <algorithm>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/fontdlg.h>

#include "app/view/CPexamonView.h"
#include "app/view/CPexamonViewCanvas.h"
#include "app/CPexamonApp.h"
#include "app/dialogs/CTimeMarkerDlg.h"
#include "app/CommandIds.h"
#include "app/document/CPexamonDoc.h"
#include "platform/os/Timing.h"

// Routes the view's menu ids to command handlers and to the update handlers that grey or tick the
// same items. The display, channel and font commands change the graph's state under the drawing
// lock, let the lock go and then ask for a repaint. The update handlers read that same state back,
// so an item's tick follows the mode a command stored. Several commands test their enabling rule
// again, since greying an item does not recall a command already on its way. The time marker
// dialog is tracked by a pointer and a flag that change together, whether the command, the dialog
// itself or a destroyed parent ends it.
wxBEGIN_EVENT_TABLE(CPexamonView, wxView)
    EVT_MENU(ID_FFT_DISPLAY, CPexamonView::OnFFTDisplay)
    EVT_MENU(ID_3D_DISPLAY, CPexamonView::On3DDisplay)
    EVT_MENU(ID_CHART_DISPLAY, CPexamonView::OnChartDisplay)
    EVT_MENU(ID_WAVE_DISPLAY, CPexamonView::OnWaveDisplay)
    EVT_MENU(ID_WAVE_DB_DISPLAY, CPexamonView::OnWaveDbDisplay)
    EVT_MENU(ID_WAVELET_DISPLAY, CPexamonView::OnWaveletDisplay)
    EVT_MENU(ID_CHANNEL1, CPexamonView::OnChannel1)
    EVT_MENU(ID_CHANNEL2, CPexamonView::OnChannel2)
    EVT_MENU(ID_HOLD_RESET, CPexamonView::OnHoldReset)
    EVT_MENU(ID_FONT, CPexamonView::OnFont)
    EVT_MENU(ID_TIME_MARKER, CPexamonView::OnTimeMarker)
    EVT_UPDATE_UI(ID_FFT_DISPLAY, CPexamonView::OnUpdateFFTDisplay)
    EVT_UPDATE_UI(ID_3D_DISPLAY, CPexamonView::OnUpdate3DDisplay)
    EVT_UPDATE_UI(ID_CHART_DISPLAY, CPexamonView::OnUpdateChartDisplay)
    EVT_UPDATE_UI(ID_WAVE_DISPLAY, CPexamonView::OnUpdateWaveDisplay)
    EVT_UPDATE_UI(ID_WAVE_DB_DISPLAY, CPexamonView::OnUpdateWaveDbDisplay)
    EVT_UPDATE_UI(ID_WAVELET_DISPLAY, CPexamonView::OnUpdateWaveletDisplay)
    EVT_UPDATE_UI(ID_CHANNEL1, CPexamonView::OnUpdateChannel1)
    EVT_UPDATE_UI(ID_CHANNEL2, CPexamonView::OnUpdateChannel2)
    EVT_UPDATE_UI(ID_HOLD_RESET, CPexamonView::OnUpdateHoldReset)
    EVT_UPDATE_UI(ID_FONT, CPexamonView::OnUpdateFont)
    EVT_UPDATE_UI(ID_TIME_MARKER, CPexamonView::OnUpdateTimeMarker)
    EVT_UPDATE_UI(ID_SPLIT, CPexamonView::OnUpdateSplit)
    EVT_UPDATE_UI(ID_SPECTRUM_TEXT, CPexamonView::OnUpdateSpectrumText)
    EVT_UPDATE_UI(ID_AUTO_BLANK, CPexamonView::OnUpdateAutoBlank)
    EVT_UPDATE_UI(ID_COPY_BITMAP, CPexamonView::OnUpdateCopyPicture)
    EVT_UPDATE_UI(ID_COPY_PICTURE, CPexamonView::OnUpdateCopyPicture)
    EVT_UPDATE_UI(ID_COPY_RANGE, CPexamonView::OnUpdateCopyRange)
    EVT_UPDATE_UI(ID_PAGE_SETUP, CPexamonView::OnUpdatePageSetup)
    EVT_UPDATE_UI(ID_PRINT, CPexamonView::OnUpdatePrint)
    EVT_UPDATE_UI(ID_PRINT_DIRECT, CPexamonView::OnUpdatePrintDirect)
    EVT_UPDATE_UI(ID_PRINT_PREVIEW, CPexamonView::OnUpdatePrint)
wxEND_EVENT_TABLE()

namespace {

// The longest analysis windows take this long to finish their block before the buffers go.
constexpr int kLongWindowFlag = 8;
// Slept on the calling thread, which handles no other events for that second.
constexpr int kLongWindowWaitMs = 1000;
// Scale labels of at most this many pixels.
constexpr int kMaxFontHeight = 37;

int EngineBufferFlag(const CPexamonView& view)
{
    // Without a document the flag counts as 0, below kLongWindowFlag: the 3-D and chart displays
    // stay available and the FFT display does not wait.
    const CPexamonDoc* doc = view.GetDocument();
    return doc ? doc->m_Wave.m_BufferFlag : 0;
}

int DataChannels(const CPexamonView& view)
{
    // Without a document two channels are assumed. Callers test only for exactly 1, so the channel
    // commands stay enabled until a one-channel format is there.
    const CPexamonDoc* doc = view.GetDocument();
    return doc ? doc->m_Wave.m_WaveFormat.nChannels : 2;
}

} // namespace

// Runs a change of the graph's state while holding the drawing lock. The mutex is recursive, so a
// change may call code that takes the lock again on the same thread. The guard lets go on return,
// even by an exception, which leaves the callers' Invalidate outside the lock.
template <typename F>
void CPexamonView::Locked(F&& change)
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    change();
}

// Writes CDrawWave::kBufferFrames values whatever the buffer's real size, so it must hold at least
// that many. A null buffer is skipped.
void CPexamonView::ClearBuffer(float* buffer, float value)
{
    if (buffer)
        std::fill(buffer, buffer + CDrawWave::kBufferFrames, value);
}

// The FFT display does not go through SetDisplayMode: the default branch there would call
// ResetRanges(0) and fill the hold with 0, where this one needs ResetRanges(1) and a hold at
// kHoldFloor.
void CPexamonView::SelectFFTDisplay()
{
    // Strictly above the limit: a flag of 8 goes straight on, 9 waits 1000 ms. The wait comes
    // before the lock is taken, because sleeping with it held would stop a block that needs it
    // from finishing.
    if (EngineBufferFlag(*this) > kLongWindowFlag)
        SleepMs(kLongWindowWaitMs);
    Locked([&] {
        DisplayMode = 1;
        ForgetCursor();
        ResetRanges(1);
        m_graph.FillHold(CDrawWave::kHoldFloor);
        ClearBuffer(m_graph.ChannelBuf1, 0);
        ClearBuffer(m_graph.ChannelBuf2, 0);
    });
    Invalidate();
}

// A cursor placed in one display means nothing in another: a sample index is no bin.
void CPexamonView::ForgetCursor()
{
    m_graph.CursorIndex = -1;
    m_graph.CursorDrawn = 0;
}

// Switches to the wave (0), wavelet (2), 3-D (3) or chart (4) display. Mode, cursor, ranges and
// buffers change under one hold of the lock, so a drawing that takes it sees either the old
// display or the new one, not a mixture.
void CPexamonView::SetDisplayMode(int mode)
{
    Locked([&] {
        DisplayMode = mode;
        ForgetCursor();
        switch (mode) {
        case 3:
        case 4:
            ResetRanges(1);
            ClearBuffer(m_graph.ChannelBuf1, 0);
            ClearBuffer(m_graph.ChannelBuf2, 0);
            // Only the display being entered is told to lay itself out again. The hold values are
            // left as they are in these two modes.
            if (mode == 3)
                m_graph.bRelayout3D = 1;
            else
                m_graph.bRelayoutChart = 1;
            break;
        case 2:
            // The wavelet display keeps extremes for each level. They go back to 0 first, then the
            // case falls through to the reset it shares with the wave display.
            for (int i = 0; i < CDrawWavelet::kLevels; ++i)
                m_graph.LevelMax[i] = m_graph.LevelMin[i] = m_graph.LevelRunMin[i] = m_graph.LevelRunMax[i] = 0;
            [[fallthrough]];
        default:
            ResetRanges(0);
            m_graph.FillHold(0);
            ClearBuffer(m_graph.ChannelBuf1, 0);
            ClearBuffer(m_graph.ChannelBuf2, 0);
            break;
        }
    });
    Invalidate();
}

void CPexamonView::OnFFTDisplay(wxCommandEvent&)
{
    SelectFFTDisplay();
}

void CPexamonView::On3DDisplay(wxCommandEvent&)
{
    // Each handler keeps its button's rule: a command queued before the button went grey comes all the same.
    if (EngineBufferFlag(*this) >= kLongWindowFlag)
        return;
    SetDisplayMode(3);
}

void CPexamonView::OnChartDisplay(wxCommandEvent&)
{
    if (EngineBufferFlag(*this) >= kLongWindowFlag)
        return;
    SetDisplayMode(4);
}

void CPexamonView::OnWaveDisplay(wxCommandEvent&)
{
    // Both wave commands use mode 0, and WaveLinear alone tells them apart: 0 here, 1 for the dB
    // command. The update handlers tick by the same values.
    Locked([&] { m_graph.WaveLinear = 0; });
    SetDisplayMode(0);
}

void CPexamonView::OnWaveDbDisplay(wxCommandEvent&)
{
    Locked([&] { m_graph.WaveLinear = 1; });
    SetDisplayMode(0);
}

void CPexamonView::OnWaveletDisplay(wxCommandEvent&)
{
    SetDisplayMode(2);
}

// Derives the two shown flags from ChannelMode: 0 shows both channels, 1 only the first, 2 only
// the second. With one-channel data the mode is ignored and only the first is shown. Call it with
// the drawing lock held, as both channel commands do.
void CPexamonView::ApplyChannelMode()
{
    m_graph.bRelayout3D = m_graph.bRelayoutChart = 1;
    // Averages are restarted for both channels, even if only one of them was switched.
    m_graph.AverageRestart[0] = m_graph.AverageRestart[1] = 1;
    m_graph.Channel1Shown = m_graph.Channel2Shown = 1;
    if (DataChannels(*this) == 1)
        m_graph.Channel2Shown = 0;
    else if (m_graph.ChannelMode == 1)
        m_graph.Channel2Shown = 0;
    else
        m_graph.Channel1Shown = m_graph.ChannelMode != 2;
}

void CPexamonView::OnChannel1(wxCommandEvent&)
{
    if (DataChannels(*this) == 1)
        return;
    Locked([&] {
        // Toggles channel 1 without ever leaving both hidden. From 0 (both) it goes to 2, hiding
        // channel 1; from 2 back to 0. From 1, where channel 1 is alone, it also goes to 2, so
        // channel 2 takes its place.
        int& mode = m_graph.ChannelMode;
        if (mode == 0 || mode == 1)
            mode = 2;
        else if (mode == 2)
            mode = 0;
        ApplyChannelMode();
    });
    Invalidate();
}

void CPexamonView::OnChannel2(wxCommandEvent&)
{
    if (DataChannels(*this) == 1)
        return;
    Locked([&] {
        // The mirror of OnChannel1: 0 and 2 go to 1, which hides channel 2, and 1 goes back to 0.
        int& mode = m_graph.ChannelMode;
        if (mode == 0 || mode == 2)
            mode = 1;
        else if (mode == 1)
            mode = 0;
        ApplyChannelMode();
    });
    Invalidate();
}

void CPexamonView::OnHoldReset(wxCommandEvent&)
{
    if (DisplayMode != 1 || m_graph.HoldFlag != 1)
        return;
    // Asks for no repaint, so the emptied hold appears with the next drawing.
    Locked([&] {
        m_graph.FillHold(CDrawWave::kHoldFloor);
    });
}

namespace {

wxFont ToWxFont(const LOGFONTW& lf)
{
    // The stored height may be negative, so its size is taken, and a height of 0 becomes 1 pixel.
    // The width of 0 leaves the toolkit to choose one that suits the height.
    wxFontInfo info(wxSize(0, std::max(1, std::abs(static_cast<int>(lf.lfHeight)))));
    info.FaceName(wxString::FromUTF8(platform::FaceNameUtf8(lf)));
    // Only two weights reach the dialog: 700 and up is bold, while 600, for example, appears as
    // normal.
    if (lf.lfWeight >= 700)
        info.Bold();
    if (lf.lfItalic)
        info.Italic();
    if (lf.lfUnderline)
        info.Underlined();
    if (lf.lfStrikeOut)
        info.Strikethrough();
    return wxFont(info);
}

// Overwrites only the fields set below. The others keep the caller's values, so pass the font
// being replaced, not an empty structure.
void FromWxFont(const wxFont& font, LOGFONTW& lf)
{
    // A negative height is the character height in pixels, as the stored font keeps it.
    lf.lfHeight = -std::max(1, font.GetPixelSize().GetHeight());
    lf.lfWidth = 0;
    lf.lfWeight = font.GetNumericWeight();
    // A slanted style counts as italic too.
    lf.lfItalic = font.GetStyle() != wxFONTSTYLE_NORMAL;
    lf.lfUnderline = font.GetUnderlined();
    lf.lfStrikeOut = font.GetStrikethrough();
    platform::SetFaceName(lf, font.GetFaceName().ToStdString(wxConvUTF8));
}

} // namespace

void CPexamonView::OnFont(wxCommandEvent&)
{
    wxFontData data;
    FontSettings current;
    // Works on a copy, so the lock is not held while the modal dialog is open; holding it would
    // stall drawing until the user answered.
    Locked([&] { current = m_graph.ScaleFont; });
    data.SetInitialFont(ToWxFont(current.LogFont));
    data.SetColour(wxColour(platform::GetRValue(current.TextColor), platform::GetGValue(current.TextColor),
                            platform::GetBValue(current.TextColor)));
    data.EnableEffects(true);
    wxFontDialog dialog(m_pCanvas ? static_cast<wxWindow*>(m_pCanvas) : GetFrame(), data);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxFontData& chosen = dialog.GetFontData();
    FromWxFont(chosen.GetChosenFont(), current.LogFont);
    // Heights are negative here, so the larger value is the smaller font: -50 becomes -37, while
    // -12 stays.
    current.LogFont.lfHeight = std::max<int32_t>(current.LogFont.lfHeight, -kMaxFontHeight);
    const wxColour c = chosen.GetColour();
    current.TextColor = platform::RGB(c.Red(), c.Green(), c.Blue());
    Locked([&] { m_graph.ScaleFont = current; });
    Invalidate();
}

void CPexamonView::OnTimeMarker(wxCommandEvent&)
{
    // The command is a toggle, and closing is tried before the file check, so an open dialog can
    // be closed with no file loaded.
    if (m_bTimeMarkerShown) {
        CloseTimeMarkerDialog();
        return;
    }
    if (!FileLoaded())
        return;
    // Owned by the main window, as a dialog made without a parent is.
    m_bTimeMarkerShown = true;
    m_dlgTimeMarker = new CTimeMarkerDlg(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, this);
    // The main window may destroy it first, when it closes.
    // Bound to the view as a handler, so the binding goes with whichever of the two goes first.
    m_dlgTimeMarker->Bind(wxEVT_DESTROY, &CPexamonView::OnTimeMarkerDestroyed, this);
    m_dlgTimeMarker->Show();
}

void CPexamonView::DialogClosed()
{
    // The dialog destroys its own window.
    m_dlgTimeMarker = nullptr;
    // Cleared together with the pointer: a flag left set would make the next command close a
    // dialog that is gone instead of opening one.
    m_bTimeMarkerShown = false;
}

void CPexamonView::OnTimeMarkerDestroyed(wxWindowDestroyEvent& event)
{
    // Destroy events of child controls travel up to the dialog as well, so the sender is compared.
    // After CloseTimeMarkerDialog the pointer is already null and a late event changes nothing.
    if (m_dlgTimeMarker && event.GetEventObject() == m_dlgTimeMarker)
        DialogClosed();
    event.Skip();
}

DocumentSound* CPexamonView::ShownSound()
{
    // Null when there is no document or it is not a DocumentSound, so callers must test the
    // result.
    return dynamic_cast<DocumentSound*>(GetDocument());
}

void CPexamonView::MarkersChanged()
{
    if (m_dlgTimeMarker)
        m_dlgTimeMarker->UpdateMarkerList();
}

void CPexamonView::SortMarkers()
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    m_graph.SortMarkers();
}

void CPexamonView::CenterOnSample(int channel, int64_t sample)
{
    // The pane's scale it reads is the one the refresh thread may be laying out.
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    // The graph takes these two arguments in the opposite order.
    m_graph.CenterOnSample(sample, channel);
}

void CPexamonView::ActivateMainWindow()
{
    if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
        top->Raise();
}

void CPexamonView::CloseTimeMarkerDialog()
{
    if (!m_bTimeMarkerShown)
        return;
    // Destroy rather than delete: the toolkit normally puts off deleting a top-level window until
    // pending events are handled, so the dialog may be closed from within its own event.
    if (m_dlgTimeMarker)
        m_dlgTimeMarker->Destroy();
    m_dlgTimeMarker = nullptr;
    m_bTimeMarkerShown = false;
}

void CPexamonView::CheckMenuState(wxUpdateUIEvent& event, bool enable, bool check)
{
    event.Enable(enable);
    event.Check(check);
}

void CPexamonView::OnUpdateFFTDisplay(wxUpdateUIEvent& event)
{
    CheckMenuState(event, true, DisplayMode == 1);
}

void CPexamonView::OnUpdate3DDisplay(wxUpdateUIEvent& event)
{
    // The same limit as in On3DDisplay: a flag of 7 leaves the item enabled, 8 greys it. Change
    // both together.
    CheckMenuState(event, EngineBufferFlag(*this) < kLongWindowFlag, DisplayMode == 3);
}

void CPexamonView::OnUpdateChartDisplay(wxUpdateUIEvent& event)
{
    CheckMenuState(event, EngineBufferFlag(*this) < kLongWindowFlag, DisplayMode == 4);
}

void CPexamonView::OnUpdateWaveDisplay(wxUpdateUIEvent& event)
{
    CheckMenuState(event, true, DisplayMode == 0 && m_graph.WaveLinear == 0);
}

void CPexamonView::OnUpdateWaveDbDisplay(wxUpdateUIEvent& event)
{
    CheckMenuState(event, true, DisplayMode == 0 && m_graph.WaveLinear == 1);
}

void CPexamonView::OnUpdateWaveletDisplay(wxUpdateUIEvent& event)
{
    CheckMenuState(event, true, DisplayMode == 2);
}

void CPexamonView::OnUpdateChannel1(wxUpdateUIEvent& event)
{
    const int mode = m_graph.ChannelMode;
    // Ticked in the modes that show channel 1. With one-channel data the item is grey and
    // unticked, although that channel is the one drawn.
    CheckMenuState(event, DataChannels(*this) != 1, DataChannels(*this) != 1 && (mode == 0 || mode == 1));
}

void CPexamonView::OnUpdateChannel2(wxUpdateUIEvent& event)
{
    const int mode = m_graph.ChannelMode;
    CheckMenuState(event, DataChannels(*this) != 1, DataChannels(*this) != 1 && (mode == 0 || mode == 2));
}

void CPexamonView::OnUpdateHoldReset(wxUpdateUIEvent& event)
{
    event.Enable(DisplayMode == 1 && m_graph.HoldFlag == 1);
}

void CPexamonView::OnUpdateFont(wxUpdateUIEvent& event)
{
    event.Enable(true);
}

void CPexamonView::OnUpdateTimeMarker(wxUpdateUIEvent& event)
{
    CheckMenuState(event, FileLoaded(), m_bTimeMarkerShown);
}

void CPexamonView::OnUpdateSplit(wxUpdateUIEvent& event)
{
    event.Enable(FileLoaded());
}

void CPexamonView::OnUpdateSpectrumText(wxUpdateUIEvent& event)
{
    event.Enable(m_graph.DisplayMode == 1 && FileLoaded());
}

void CPexamonView::OnUpdateAutoBlank(wxUpdateUIEvent& event)
{
    event.Enable(true);
}

void CPexamonView::OnUpdateCopyPicture(wxUpdateUIEvent& event)
{
    // Serves both the bitmap and the picture copy command.
    event.Enable(!Busy());
}

void CPexamonView::OnUpdateCopyRange(wxUpdateUIEvent& event)
{
    event.Enable(FileLoaded() && !Busy());
}

void CPexamonView::OnUpdatePageSetup(wxUpdateUIEvent& event)
{
    event.Enable(true);
}

void CPexamonView::OnUpdatePrint(wxUpdateUIEvent& event)
{
    // Shared by printing and print preview.
    event.Enable(!Busy());
}

void CPexamonView::OnUpdatePrintDirect(wxUpdateUIEvent& event)
{
    event.Enable(true);
}
