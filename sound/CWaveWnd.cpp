#include "sound/CWaveWnd.h"

#include <algorithm>

#include "transforms/CWaveletFilterBank.h"
#include "sound/WaveHeaders.h"

CWaveWnd::CWaveWnd()
    : m_WindowBuffer(platform::AllocateZeroedPages(kWindowBufferBytes)),
      m_DisplayBuffer(platform::AllocateZeroedPages(kDisplayBufferBytes)),
      m_LoopBuffer(platform::AllocateZeroedPages(kLoopBufferBytes))
{
    m_RecordWriter = [](platform::File& file, const void* data, size_t n) { return file.Write(data, n); };
    m_HeaderWriter = [](platform::File& file, const WAVEFORMATEX& format, int64_t fileBytes) {
        // A file cut short inside its header (a full disk) still gets a whole one, for no samples.
        const int64_t data = std::max<int64_t>(fileBytes - kWaveHeaderBytes, 0);
        return NeedsRf64Header(fileBytes) ? WriteRf64Header(file, format, static_cast<uint64_t>(data))
                                          : WriteRiffHeader(file, format, static_cast<uint32_t>(data));
    };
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
