#include "sound/CWaveWnd.h"

#include "display/CWaveletFilterBank.h"

CWaveWnd::CWaveWnd()
    : m_WindowBuffer(platform::AllocateZeroedPages(kWindowBufferBytes)),
      m_DisplayBuffer(platform::AllocateZeroedPages(kDisplayBufferBytes)),
      m_LoopBuffer(platform::AllocateZeroedPages(kLoopBufferBytes))
{
    m_RecordWriter = [](platform::File& file, const void* data, size_t n) { return file.Write(data, n); };
    Bind(EVT_WAVE_NOTIFY, &CWaveWnd::OnWaveNotify, this);
    Bind(EVT_WAVEIN_DATA, &CWaveWnd::OnInputDataEvent, this);
    Bind(EVT_WAVEOUT_DONE, &CWaveWnd::OnOutputDoneEvent, this);
    ReadSettings();
}

CWaveWnd::~CWaveWnd()
{
    // A recording still running is finished, so that its file reads as what was recorded. The
    // application around the engine may be gone already.
    m_pHost = &s_NoHost;
    if (m_Recording)
        FinishRecording(false);
    // The devices give their buffers back before the buffers go.
    CloseInput();
    CloseOutput();
    FreeHeaders();
    if (m_Ring.IsAllocated())
        ReleaseRing();
    WriteSettings();
}
