// The document's sound commands and their enabling rules.
#include <algorithm>
#include <cmath>

#include <wx/event.h>

#include "display/CPexamonView.h"
#include "shell/CPexamonApp.h"
#include "sound/CPexamonDoc.h"
#include "sound/Timing.h"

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
        if (start != Start::Play || !m_Wave.m_PlayPressed)
            g.ChartBlockCount = -1;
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

void CPexamonDoc::OnRecord(wxCommandEvent&)
{
    if (m_Wave.m_Recording)
        return;
    // An unsaved recording lives in the file the new one would overwrite: it is asked for first,
    // and a question closed without an answer records nothing.
    if (IsModified() && (!SaveModified() || IsModified()))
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
}

void CPexamonDoc::OnMonitor(wxCommandEvent&)
{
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
    if (!m_Wave.StartMonitor())
        ReturnToCurrentFile();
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
    m_Wave.StartPlay(0);
}

void CPexamonDoc::OnLoopPlay(wxCommandEvent&)
{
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
    m_Wave.StartPlay(1);
}

void CPexamonDoc::OnPause(wxCommandEvent& event)
{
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
        if (finished) {
            SaveModified();
        } else {
            // The engine has told why the recording file holds no good sound: it is not offered.
            // A recording moved away while it grew is whole where it went, and shown from there.
            Modify(false);
            if (m_Wave.m_CurrentPath != m_CurrentPath) {
                m_CurrentPath = m_Wave.m_CurrentPath;
                SetFilename(wxString::FromUTF8(m_CurrentPath), true);
            }
        }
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
    Wind(1);
}

void CPexamonDoc::OnRewind(wxCommandEvent&)
{
    Wind(-1);
}

bool CPexamonDoc::CurrentFileExists() const
{
    return !m_CurrentPath.empty() && CWaveWnd::FileExists(m_CurrentPath);
}

namespace {

// The engine's states as the enabling rules name them.
struct States {
    bool R, M, P, S, L, Z, D;
};

States StatesOf(const CPexamonDoc& doc)
{
    const CWaveWnd& w = doc.m_Wave;
    return States{w.m_Recording != 0, w.m_Monitoring != 0, w.m_Playing != 0, w.m_PlayPressed != 0,
                  w.m_Looping != 0,   w.m_Paused != 0,     doc.m_bLoaded != 0};
}

} // namespace

void CPexamonDoc::OnUpdateRecord(wxUpdateUIEvent& event)
{
    const States s = StatesOf(*this);
    event.Enable(!s.S && !s.M && !s.L);
    event.Check(s.R);
}

void CPexamonDoc::OnUpdateMonitor(wxUpdateUIEvent& event)
{
    const States s = StatesOf(*this);
    event.Enable(!s.S && !s.R && !s.L);
    event.Check(s.M);
}

void CPexamonDoc::OnUpdatePlay(wxUpdateUIEvent& event)
{
    const States s = StatesOf(*this);
    event.Enable(s.D && !s.R && !s.M && !s.L);
    event.Check(s.S);
}

void CPexamonDoc::OnUpdateLoopPlay(wxUpdateUIEvent& event)
{
    const States s = StatesOf(*this);
    event.Enable(s.D && !s.R && !s.M && !s.S);
    event.Check(s.L);
}

void CPexamonDoc::OnUpdatePause(wxUpdateUIEvent& event)
{
    const States s = StatesOf(*this);
    event.Enable(!s.M);
    event.Check(s.Z);
}

void CPexamonDoc::OnUpdateStop(wxUpdateUIEvent& event)
{
    const States s = StatesOf(*this);
    event.Enable(s.S || s.R || s.M || s.L);
}

void CPexamonDoc::OnUpdateForward(wxUpdateUIEvent& event)
{
    const States s = StatesOf(*this);
    event.Enable(s.D && !s.R && !s.M);
}

void CPexamonDoc::OnUpdateRewind(wxUpdateUIEvent& event)
{
    OnUpdateForward(event);
}

void CPexamonDoc::OnUpdateWaveletFilter(wxUpdateUIEvent& event)
{
    const States s = StatesOf(*this);
    event.Enable(!s.P && !s.R && !s.M && !s.L && CurrentFileExists());
}

void CPexamonDoc::OnUpdateFileInfo(wxUpdateUIEvent& event)
{
    const States s = StatesOf(*this);
    event.Enable(s.P || s.R || s.L || CurrentFileExists());
}

void CPexamonDoc::OnUpdateAutoBlank(wxUpdateUIEvent& event)
{
    event.Enable(m_bLoaded != 0);
}
