// The document's sound commands and their enabling rules.
#include <algorithm>
#include <cmath>

#include <wx/event.h>

#include "app/view/CPexamonView.h"
#include "app/CPexamonApp.h"
#include "app/CommandIds.h"
#include "app/document/CPexamonDoc.h"
#include "platform/os/Timing.h"

void CPexamonDoc::ResetLiveDisplay(Start start)
{
    CPexamonView* view = GetView();
    if (!view)
        return;
    CDraw3DWave& g = view->m_graph;
    {
        // An idle refresh thread may still tick; the writes fall between two of its blocks.
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        g.ShownMax = g.RunMax = -CDrawWave::kRangeUnset;
        g.ShownMin = g.RunMin = CDrawWave::kRangeUnset;
        g.AverageRestart[0] = g.AverageRestart[1] = 1;
        g.BlockCount = 0;
        g.ResetPeakHold();
        if (start != Start::Play || !m_Wave.m_PlayPressed) {
            g.ChartBlockCount = -1;
            // The history pictures start afresh: the live sound may have other channels or
            // another rate than the picture drawn last, whose panes and axes would otherwise stay.
            // A play resumed after a pause goes on with the picture it left.
            g.bRelayout3D = g.bRelayoutChart = 1;
        }
        if (start == Start::Play || start == Start::LoopPlay) {
            for (int i = 0; i < CDrawWavelet::kLevels; ++i) {
                g.LevelMax[i] = g.LevelRunMax[i] = -CDrawWave::kRangeUnset;
                g.LevelMin[i] = g.LevelRunMin[i] = CDrawWave::kRangeUnset;
            }
        }
        if (start == Start::Record || start == Start::Monitor)
            g.CaptureStartMs = MsClock();
        if (start == Start::Record)
            g.StartSilenceWatch();
        else
            g.RecordingActive = 0;
        if (start == Start::Monitor)
            g.MarkerPath.clear();
    }
    view->CloseTimeMarkerDialog();
    // A new activity's first window may have the key of the last one shown before: it is new.
    g.StopDrawThread();
    CPexamonApp::m_nShownBlock = -1;
    g.StartDrawThread();
}

void CPexamonDoc::LiveDisplayRuns()
{
    // The first block now, not a tick later: at a start nothing is drawn yet, and the first
    // block lays out the whole picture while the device fills its first buffer.
    if (CPexamonView* view = GetView())
        view->m_graph.WakeDrawThread();
}

void CPexamonDoc::OnRecord(wxCommandEvent&)
{
    if (!CommandEnabled(ID_RECORD) || m_Wave.m_Recording)
        return;
    // An unsaved recording lives in the file the new one would overwrite: it is asked for first,
    // and a question closed without an answer records nothing.
    if (IsModified() && !SaveModified())
        return;
    // A start that fails leaves the document and the engine on the file they had.
    const std::string enginePath = m_Wave.m_CurrentPath;
    const WAVEFORMATEX engineFormat = m_Wave.m_WaveFormat;
    WAVEFORMATEX format;
    if (!m_Wave.OpenInput(m_Rec.TempFileName, m_Rec.Sampling, m_Rec.Bit, m_Rec.Channel, m_Rec.RecParamDef, format))
        return;
    ResetLiveDisplay(Start::Record);
    if (!m_Wave.StartRecord()) {
        m_Wave.m_CurrentPath = enginePath;
        m_Wave.m_WaveFormat = engineFormat;
        // The capture sized the engine's windows for its own format.
        m_bFirstDraw = 0;
        if (CPexamonView* view = GetView()) {
            view->m_graph.StopDrawThread();
            std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
            view->m_graph.RecordingActive = 0;
        }
        return;
    }
    // The markers beside the recording file belonged to the sound it held before, and those
    // shown to the file shown before: a new recording starts without any.
    RemoveMarkerFiles(m_Rec.TempFileName);
    m_OpenedFormat = format;
    m_CurrentPath = m_Rec.TempFileName;
    m_bLoaded = 1;
    if (CPexamonView* view = GetView()) {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        view->m_graph.ClearMarkers();
    }
    m_bFirstDraw = 0;
    Modify(true);
    SetFilename(m_Rec.TempFileName, true);
    LiveDisplayRuns();
}

void CPexamonDoc::OnMonitor(wxCommandEvent&)
{
    if (!CommandEnabled(ID_MONITOR))
        return;
    if (m_Wave.m_Monitoring) {
        m_Wave.StopMonitor();
        ReturnToCurrentFile();
        return;
    }
    // Monitoring records nothing: the opened format stays that of the file shown.
    WAVEFORMATEX input;
    if (!m_Wave.OpenInput(m_Rec.TempFileName, m_Rec.Sampling, m_Rec.Bit, m_Rec.Channel, m_Rec.RecParamDef, input))
        return;
    ResetLiveDisplay(Start::Monitor);
    if (!m_Wave.StartMonitor()) {
        ReturnToCurrentFile();
        return;
    }
    LiveDisplayRuns();
}

void CPexamonDoc::ReturnToCurrentFile()
{
    if (!m_bLoaded)
        return;
    {
        // A live block that passed its test before the stop may still be drawn with the format.
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        m_Wave.m_CurrentPath = m_CurrentPath;
        m_Wave.m_WaveFormat = m_OpenedFormat;
    }
    m_bFirstDraw = 0;
    if (CPexamonView* view = GetView())
        view->Invalidate();
}

void CPexamonDoc::OnPlay(wxCommandEvent&)
{
    if (!CommandEnabled(ID_PLAY))
        return;
    if (m_Wave.m_Paused) {
        m_Wave.m_PlayPressed = 1;
        return;
    }
    if (m_Wave.m_Playing)
        return;
    // A device that did not open has told why; starting would only fail at the first buffer
    // with a second message for the same fault.
    WAVEFORMATEX format;
    if (!m_Wave.OpenOutput(m_CurrentPath, format))
        return;
    ResetLiveDisplay(Start::Play);
    if (m_Wave.StartPlay(0))
        LiveDisplayRuns();
}

void CPexamonDoc::OnLoopPlay(wxCommandEvent&)
{
    if (!CommandEnabled(ID_LOOP_PLAY))
        return;
    if (!Frame().SliderBarDocument()) {
        Frame().SetSliderBarDocument(this);
        Frame().SetSliderRange(0, m_Wave.m_DataLength, true);
        Frame().SetSliderPos(0);
    }
    if (m_Wave.m_Paused || m_Wave.m_Looping)
        return;
    WAVEFORMATEX format;
    if (!m_Wave.OpenOutput(m_CurrentPath, format))
        return;
    ResetLiveDisplay(Start::LoopPlay);
    if (m_Wave.StartPlay(1))
        LiveDisplayRuns();
}

void CPexamonDoc::OnPause(wxCommandEvent& event)
{
    if (!CommandEnabled(ID_PAUSE))
        return;
    if (m_Wave.m_Paused) {
        m_Wave.m_Paused = 0;
        if (m_Wave.m_PlayPressed)
            OnPlay(event);
        return;
    }
    m_Wave.Pause();
}

void CPexamonDoc::OnStop(wxCommandEvent&)
{
    if (!CommandEnabled(ID_STOP))
        return;
    StopAll();
}

int CPexamonDoc::StopAll()
{
    m_bSaveCancelled = false;
    int result = 0;
    CPexamonView* view = GetView();
    if (m_Wave.m_Playing || m_Wave.m_Looping) {
        if (m_Wave.m_Playing && view) {
            // The picture stood behind the sound by what the device still held: the next play
            // starts where the picture was.
            int64_t back;
            {
                std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
                CDraw3DWave& g = view->m_graph;
                if (view->DisplayMode == 3 || view->DisplayMode == 4)
                    back = static_cast<int64_t>(view->GetOverlapStep(m_Wave.m_WindowBytes, g.nOverlap)) *
                           g.GetLineCount();
                else
                    back = (static_cast<int64_t>(m_Wave.m_BufferCount) + 2) * m_Wave.m_BufferBytes;
            }
            m_Wave.SetPosition(std::max<int64_t>(m_Wave.m_Position - back, 0));
            view->Invalidate();
        } else if (view) {
            // Loop play left the picture as it was before its start, whose peak hold the start
            // emptied: the block is analysed again, so that what is shown and what is saved from
            // it (the spectrum's text, a print) agree.
            view->Invalidate();
        }
        m_Wave.StopPlay(true);
        if (view)
            view->m_graph.StopDrawThread();
        result = 1;
    }
    m_Wave.m_PlayPressed = 0;
    m_Wave.m_Looping = 0;
    if (m_Wave.m_Recording) {
        const int finished = m_Wave.StopRecord();
        Frame().SetSliderBarDocument(this);
        if (view) {
            {
                std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
                view->m_graph.RecordingActive = 0;
            }
            view->Invalidate();
            view->m_graph.StopDrawThread();
        }
        if (finished == CWaveWnd::RecordingWhole) {
            if (AskToSave() == SaveAnswer::GivenUp)
                Modify(false);
        } else if (finished == CWaveWnd::RecordingGone) {
            // The engine has told why the recording file holds no good sound: it is not offered.
            // A recording moved away while it grew is whole where it went, and shown from there.
            Modify(false);
            if (m_Wave.m_CurrentPath != m_CurrentPath) {
                m_CurrentPath = m_Wave.m_CurrentPath;
                SetFilename(wxString::FromUTF8(m_CurrentPath), true);
            }
        }
        // One whose header could not be written (told) is not offered either, but its sound is
        // still in the recording file: it stays unsaved, and the next recording asks before it.
        result = 1;
    }
    if (m_Wave.m_Monitoring) {
        m_Wave.StopMonitor();
        if (view)
            view->m_graph.StopDrawThread();
        ReturnToCurrentFile();
        result = 1;
    }
    return result;
}

void CPexamonDoc::Wind(int direction)
{
    CPexamonView* view = GetView();
    if (!view)
        return;
    int64_t position = 0, length = 0;
    m_Wave.GetPosition(position, length);
    int64_t step;
    if (m_Wave.m_Playing) {
        step = length / 20;
    } else {
        step = m_Wave.m_WindowBytes / 2;
        if (view->DisplayMode == 3 || view->DisplayMode == 4) {
            std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
            view->m_graph.DisplayMode = view->DisplayMode;
            step *= view->m_graph.GetLineCount();
        }
    }
    int64_t to = std::max<int64_t>(position + direction * step, 0);
    if (to > length)
        to = std::max<int64_t>(length - 1, 0);
    m_Wave.SetPosition(to);
    Frame().SetSliderPos(m_Wave.m_Position);
    view->DrawNow();
}

void CPexamonDoc::OnForward(wxCommandEvent&)
{
    if (!CommandEnabled(ID_FORWARD))
        return;
    Wind(1);
}

void CPexamonDoc::OnRewind(wxCommandEvent&)
{
    if (!CommandEnabled(ID_REWIND))
        return;
    Wind(-1);
}

bool CPexamonDoc::CurrentFileExists() const
{
    return !m_CurrentPath.empty() && CWaveWnd::FileExists(m_CurrentPath);
}

bool CPexamonDoc::CommandEnabled(int command) const
{
    const CWaveWnd& w = m_Wave;
    const bool R = w.m_Recording != 0, M = w.m_Monitoring != 0, P = w.m_Playing != 0, S = w.m_PlayPressed != 0,
               L = w.m_Looping != 0, D = m_bLoaded != 0;
    switch (command) {
    case ID_RECORD: return !S && !M && !L;
    case ID_MONITOR: return !S && !R && !L;
    case ID_PLAY: return D && !R && !M && !L;
    case ID_LOOP_PLAY: return D && !R && !M && !S;
    case ID_PAUSE: return !M;
    case ID_STOP: return S || R || M || L;
    case ID_FORWARD:
    case ID_REWIND: return D && !R && !M;
    case ID_WAVELET_FILTER: return !P && !R && !M && !L && CurrentFileExists();
    case ID_FILE_INFO: return P || R || L || CurrentFileExists();
    case ID_AUTO_BLANK: return D;
    default: return true;
    }
}

void CPexamonDoc::OnUpdateRecord(wxUpdateUIEvent& event)
{
    event.Enable(CommandEnabled(ID_RECORD));
    event.Check(m_Wave.m_Recording != 0);
}

void CPexamonDoc::OnUpdateMonitor(wxUpdateUIEvent& event)
{
    event.Enable(CommandEnabled(ID_MONITOR));
    event.Check(m_Wave.m_Monitoring != 0);
}

void CPexamonDoc::OnUpdatePlay(wxUpdateUIEvent& event)
{
    event.Enable(CommandEnabled(ID_PLAY));
    event.Check(m_Wave.m_PlayPressed != 0);
}

void CPexamonDoc::OnUpdateLoopPlay(wxUpdateUIEvent& event)
{
    event.Enable(CommandEnabled(ID_LOOP_PLAY));
    event.Check(m_Wave.m_Looping != 0);
}

void CPexamonDoc::OnUpdatePause(wxUpdateUIEvent& event)
{
    event.Enable(CommandEnabled(ID_PAUSE));
    event.Check(m_Wave.m_Paused != 0);
}

void CPexamonDoc::OnUpdateStop(wxUpdateUIEvent& event)
{
    event.Enable(CommandEnabled(ID_STOP));
}

void CPexamonDoc::OnUpdateForward(wxUpdateUIEvent& event)
{
    event.Enable(CommandEnabled(ID_FORWARD));
}

void CPexamonDoc::OnUpdateRewind(wxUpdateUIEvent& event)
{
    event.Enable(CommandEnabled(ID_REWIND));
}

void CPexamonDoc::OnUpdateWaveletFilter(wxUpdateUIEvent& event)
{
    event.Enable(CommandEnabled(ID_WAVELET_FILTER));
}

void CPexamonDoc::OnUpdateFileInfo(wxUpdateUIEvent& event)
{
    event.Enable(CommandEnabled(ID_FILE_INFO));
}

void CPexamonDoc::OnUpdateAutoBlank(wxUpdateUIEvent& event)
{
    event.Enable(CommandEnabled(ID_AUTO_BLANK));
}
