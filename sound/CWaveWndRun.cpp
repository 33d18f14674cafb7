// Monitoring, recording and playback: starts, stops, the buffer handlers, pause, the status line
// and the position slider.
#include "sound/CWaveWnd.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/files/FreeSpace.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "sound/SampleConversion.h"
#include "sound/WaveHeaders.h"

namespace {

constexpr int kStrRecordStatus = 41455;
constexpr int kStrPlayStatus = 41456;
constexpr int kStatusEvery = 10;
constexpr double kMegabyte = 1048576.0;
// How often a recording's header is brought up to date, in seconds of sound.
constexpr int kHeaderUpdateSeconds = 2;

void Warn(const std::string& text)
{
    platform::ShowMessage(text, std::string(), platform::MB_OK | platform::MB_ICONWARNING);
}

std::string Format(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    char buf[1024];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// Seconds rounded to the nearest whole one, as the status lines count them.
int64_t RoundSeconds(double bytes, double rate)
{
    return static_cast<int64_t>(bytes / rate + 0.5);
}

} // namespace

platform::WaveResult CWaveWnd::QueueInput(platform::WaveHeader* header)
{
    platform::WaveResult r = m_WaveIn ? m_WaveIn->Prepare(header) : platform::WAVE_ERR_INVALHANDLE;
    if (r != platform::WAVE_OK)
        return r;
    m_InputOrder[(m_InputOrderStart + m_InputOrderCount) % kMaxHeaders] = header;
    ++m_InputOrderCount;
    r = m_WaveIn->Queue(header);
    if (r != platform::WAVE_OK)
        --m_InputOrderCount;
    return r;
}

int CWaveWnd::QueueAllInput()
{
    m_InputOrderStart = m_InputOrderCount = 0;
    for (int i = 0; i < m_BufferCount; ++i) {
        if (platform::WaveResult r = QueueInput(m_Headers[i])) {
            ShowDeviceError(r);
            return 0;
        }
    }
    return 1;
}

void CWaveWnd::ReleaseRing()
{
    std::lock_guard<std::mutex> lock(m_DisplayReadLock);
    m_Ring.Free();
}

int CWaveWnd::PrepareCapture()
{
    // The device holds the buffers of the activity that runs: they must not be made anew.
    if (m_Monitoring || m_Recording || (m_WaveIn && m_WaveIn->HasHadBuffers()))
        return 0;
    SizeBuffers(kCapture);
    if (!AllocHeaders()) {
        FreeHeaders();
        CloseInput();
        return 0;
    }
    if (!QueueAllInput()) {
        CloseInput();
        return 0;
    }
    return 1;
}

int CWaveWnd::StartMonitor()
{
    if (!PrepareCapture())
        return 0;
    if (!m_Ring.Allocate()) {
        Warn("Monitor Start Error");
        StopMonitor();
        return 0;
    }
    m_RingWritePos = 0;
    m_Wrapped = 0;
    m_Monitoring = 1;
    if (platform::WaveResult r = m_WaveIn->Start()) {
        ShowDeviceError(r);
        m_WaveRunState = kDeviceError;
    }
    return 1;
}

void CWaveWnd::StopMonitor()
{
    CloseInput();
    m_Monitoring = 0;
    ReleaseRing();
}

int CWaveWnd::StartRecord()
{
    // Before the file is made: a device that refuses its buffers must not touch the header of
    // whatever file the recording path holds from before.
    if (!PrepareCapture())
        return 0;
    if (!CreateRecordFile()) {
        CloseInput();
        return 0;
    }
    m_StopRequest = 0;
    // The ring is had before the flag says that input goes into it.
    if (!m_Ring.Allocate()) {
        Warn("Record Start Error");
        m_MainFile.Close();
        CloseInput();
        return 0;
    }
    m_RingWritePos = 0;
    m_Wrapped = 0;
    m_CapturedBytes = 0;
    m_RecordedBytes = 0;
    m_HeaderUpdatedAt = 0;
    m_RecordFaultTold = false;
    m_BufferCounter = 0;
    m_Recording = 1;
    ShowRecordStatus(true);
    if (platform::WaveResult r = m_WaveIn->Start()) {
        ShowDeviceError(r);
        m_WaveRunState = kDeviceError;
    }
    return 1;
}

int CWaveWnd::StopRecord()
{
    return FinishRecording(true);
}

int CWaveWnd::FinishRecording(bool tell)
{
    uint64_t lost = 0;
    if (m_WaveIn) {
        // What was captured before the stop goes into the file before it is closed.
        m_WaveIn->Stop();
        DrainStoppedInput();
        lost = m_WaveIn->LostBytes();
    }
    CloseInput();
    m_Recording = 0;
    // The samples went to the file open here, whatever its name now: the recording file may have
    // been moved, replaced or deleted while it grew.
    const std::string recordPath = m_CurrentPath;
    const bool atPath = m_MainFile.IsAt(recordPath);
    const std::string present = atPath ? recordPath : m_MainFile.PresentPath();
    // Finished through the descriptor, wherever the file is now.
    const bool headed = FinishRecordFile() != 0;
    int finished = RecordingGone;
    std::string fault;
    if (!atPath && present.empty()) {
        fault = Format("録音ファイル %s が録音中に削除されました。\n録音した音は保存できません。", recordPath.c_str());
    } else if (!headed) {
        if (atPath)
            finished = RecordingUnheaded;
        if (!m_RecordFaultTold)
            fault = Format("録音ファイル %s のヘッダーを書き込めませんでした。\n録音した音は正しく保存されていません。",
                           recordPath.c_str());
    } else if (!atPath) {
        // Whole where it is now; the recording file's name leads to something else.
        m_CurrentPath = present;
        fault = Format("録音ファイル %s は録音中に移動されました。\n録音した音は %s に残っています。", recordPath.c_str(),
                       present.c_str());
    } else {
        finished = RecordingWhole;
    }
    m_pHost->SetSliderPos(m_Position);
    ReleaseRing();
    if (!fault.empty())
        m_RecordFaultTold = true;
    if (tell && !fault.empty())
        Warn(fault);
    else if (tell && lost > 0 && m_WaveFormat.nAvgBytesPerSec > 0)
        Warn(Format("録音中に %.2f 秒分の音が失われました。", static_cast<double>(lost) / m_WaveFormat.nAvgBytesPerSec));
    return finished;
}

void CWaveWnd::DrainStoppedInput()
{
    while (m_InputOrderCount > 0 && m_WaveIn) {
        platform::WaveHeader* h = m_InputOrder[m_InputOrderStart];
        if (!m_WaveIn->Returned(h))
            break;
        m_InputOrderStart = (m_InputOrderStart + 1) % kMaxHeaders;
        --m_InputOrderCount;
        if (!StoreInput(h, true))
            break;
        // Back to the device for what it still holds; it returns the buffer again only with
        // something in it (a device that failed takes nothing: the buffers it gave back follow).
        QueueInput(h);
    }
}

bool CWaveWnd::UpdateRecordHeader()
{
    const int64_t end = m_MainFile.Position();
    if (end < kWaveHeaderBytes || m_MainFile.Seek(0) != 0)
        return false;
    const bool written = m_HeaderWriter(m_MainFile, m_WaveFormat, end);
    // Samples written anywhere but at the end would overwrite those before them.
    if (m_MainFile.Seek(end) != end || !written)
        return false;
    m_HeaderUpdatedAt = m_RecordedBytes;
    return true;
}

void CWaveWnd::EndRecordingOnFault(const std::string& text)
{
    Warn(text);
    if (m_Recording)
        m_pHost->StopAll();
    if (m_Recording)
        StopRecord();
}

void CWaveWnd::EndRecordingAfterWriteError(platform::WriteStatus status)
{
    // The state first: buffers handled while the message shows are left alone.
    m_WaveRunState = kFinished;
    // Every whole frame that reached the disk stays; a frame written in part is taken back.
    const int64_t length = m_MainFile.Length();
    const int align = std::max<int>(m_WaveFormat.nBlockAlign, 1);
    int64_t extra = length - kWaveHeaderBytes - m_FileByteCounter;
    extra = extra > 0 ? extra / align * align : 0;
    // Cut through the open file: the path may lead elsewhere by now. The file stays open for its
    // final header; nothing more is written to it in the finished state.
    m_MainFile.Truncate(kWaveHeaderBytes + m_FileByteCounter + extra);
    m_FileByteCounter += extra;
    m_RecordedBytes += extra;
    m_RecordFaultTold = true;
    EndRecordingOnFault(status == platform::WriteStatus::DiskFull
                            ? "ディスクの空き容量がなくなったため、録音を終了しました。\n書き込めた部分は残っています。"
                            : Format("録音ファイル %s に書き込めませんでした。\n録音を終了します。書き込めた部分は残っています。",
                                     m_CurrentPath.c_str()));
}

bool CWaveWnd::StoreInput(platform::WaveHeader* header, bool draining)
{
    const int32_t n = static_cast<int32_t>(header->bytesRecorded);
    if (n <= 0)
        return true;
    if (m_Recording) {
        ++m_BufferCounter;
        if (!draining && m_BufferCounter % kStatusEvery == 0)
            ShowRecordStatus(false);
    }
    if (!m_Monitoring && m_FileByteCounter + n >= m_RecordByteLimit) {
        m_WaveRunState = kFinished;
        if (!draining)
            m_pHost->StopAll();
        return false;
    }
    if (!m_Recording && !m_Monitoring)
        return false;

    if (m_Ring.IsAllocated())
        StoreInRing(m_Ring, m_RingWritePos, m_Wrapped, header->data, n);
    if (!m_Paused && !m_Monitoring && m_WaveRunState != kFinished && m_MainFile.IsOpen()) {
        platform::WriteStatus st = m_RecordWriter(m_MainFile, header->data, static_cast<size_t>(n));
        if (st != platform::WriteStatus::Ok) {
            if (!draining)
                EndRecordingAfterWriteError(st);
            return false;
        }
        m_FileByteCounter += n;
        m_RecordedBytes += n;
        // A crash or a power cut leaves a file that reads as what was recorded until then.
        if (m_RecordedBytes - m_HeaderUpdatedAt >= static_cast<int64_t>(kHeaderUpdateSeconds) * m_WaveFormat.nAvgBytesPerSec &&
            !UpdateRecordHeader()) {
            if (!draining)
                EndRecordingAfterWriteError(platform::WriteStatus::Failed);
            return false;
        }
    }
    m_CapturedBytes += n;
    return true;
}

int CWaveWnd::OnInputData(uint64_t device, platform::WaveHeader* header)
{
    // A buffer of a device that has been closed since: its header may be gone.
    if (!m_WaveIn || device != m_WaveIn->Id())
        return 0;
    if (m_WaveRunState != kRunning)
        return 0;
    // Buffers come back in the order they were queued: this is the oldest.
    if (m_InputOrderCount > 0 && m_InputOrder[m_InputOrderStart] == header) {
        m_InputOrderStart = (m_InputOrderStart + 1) % kMaxHeaders;
        --m_InputOrderCount;
    }
    if (!StoreInput(header, false))
        return 0;
    if (platform::WaveResult r = QueueInput(header)) {
        // The state first, so that the buffers handled while the message shows are left alone;
        // then the recording ends with everything the device gave back before it failed.
        m_WaveRunState = kDeviceError;
        m_ErrorText = platform::WaveErrorText(r);
        if (m_Recording)
            EndRecordingOnFault(m_ErrorText);
        else
            Warn(m_ErrorText);
    }
    return 0;
}

int CWaveWnd::StartPlay(int mode)
{
    m_BufferCounter = 0;
    m_WaveRunState = kRunning;
    OpenPlayFile(m_CurrentPath);
    if (m_WaveOut)
        m_WaveOut->Pause();
    SizeBuffers(kPlayback);
    m_ReadPosition = 0;
    if (mode != 0) {
        // The primed buffers are the first pass's start: it is counted from them, and it reads
        // from the range's first byte wherever the play file stands.
        m_LoopCounter = 0;
        m_ReadPosition = -1;
    }
    if (!AllocHeaders()) {
        FreeHeaders();
        CloseOutput();
        m_MainFile.Close();
        return 0;
    }
    for (int i = 0; i < m_BufferCount; ++i) {
        FillPlayBuffer(m_Headers[i], mode);
        platform::WaveResult r = m_WaveOut ? m_WaveOut->Prepare(m_Headers[i]) : platform::WAVE_ERR_INVALHANDLE;
        if (r == platform::WAVE_OK)
            r = m_WaveOut->Queue(m_Headers[i]);
        if (r != platform::WAVE_OK) {
            m_WaveRunState = kDeviceError;
            StopPlay(true);
            ShowDeviceError(r);
            return 0;
        }
    }
    m_WaveOut->Restart();
    ShowPlayStatus(true);
    bool opened;
    {
        std::lock_guard<std::mutex> lock(m_DisplayReadLock);
        opened = m_DisplayFile.Open(m_CurrentPath, platform::File::ModeRead);
    }
    if (!opened) {
        Warn("Play Start Error");
        StopPlay(true);
        return 0;
    }
    if (mode == 0) {
        m_Playing = 1;
        m_PlayPressed = 1;
    } else {
        m_Looping = 1;
    }
    return 1;
}

int CWaveWnd::FillPlayBuffer(platform::WaveHeader* header, int loop)
{
    const int b = m_BufferBytes;
    const uint8_t silence = m_WaveFormat.wBitsPerSample == 8 ? 0x80 : 0x00;
    if (m_EndCounter == 0) {
        const int64_t from = loop ? ShownStart() : m_Position.load();
        if (from != m_ReadPosition) {
            m_MainFile.Seek(m_DataOffset + from);
            m_ReadPosition = from;
        }
        int64_t got;
        if (loop) {
            got = static_cast<int64_t>(m_MainFile.Read(m_LoopBuffer.get(), static_cast<size_t>(b)));
            std::memcpy(header->data, m_LoopBuffer.get(), static_cast<size_t>(got));
            m_LoopCounter += static_cast<int>(got);
            // A pass ends with the buffer that reaches the range's end.
            if (m_LoopCounter >= m_ShownRange) {
                m_LoopCounter = 0;
                m_ReadPosition = -1;
            }
        } else {
            got = static_cast<int64_t>(m_MainFile.Read(header->data, static_cast<size_t>(b)));
        }
        int64_t counted = got;
        if (got == 0) {
            ++m_EndCounter;
        } else if (!loop) {
            m_ReadPosition += got;
            if (m_ReadPosition > m_DataLength) {
                // Bytes the file holds after the data are not played.
                counted -= m_ReadPosition - m_DataLength;
                if (counted <= 0)
                    ++m_EndCounter;
                else
                    m_ReadPosition = m_DataLength;
            }
            if (m_EndCounter == 0)
                m_Position = m_ReadPosition;
        }
        if (m_EndCounter == 0) {
            std::memset(header->data + counted, silence, static_cast<size_t>(b - counted));
            header->bufferLength = static_cast<uint32_t>(b);
            m_FileByteCounter += b;
            return 1;
        }
    }
    std::memset(header->data, silence, static_cast<size_t>(b));
    header->bufferLength = static_cast<uint32_t>(b);
    if (m_EndCounter > m_BufferCount + 1)
        return 0;
    ++m_EndCounter;
    return 1;
}

int CWaveWnd::OnOutputDone(uint64_t device, platform::WaveHeader* header)
{
    if (!m_WaveOut || device != m_WaveOut->Id())
        return 0;
    if (m_WaveRunState != kRunning)
        return 0;
    ++m_BufferCounter;
    if (m_BufferCounter % kStatusEvery == 0)
        ShowPlayStatus(false);
    if (!m_Playing && !m_Looping)
        return 0;
    if (FillPlayBuffer(header, m_Looping)) {
        platform::WaveResult r = m_WaveOut->Prepare(header);
        if (r == platform::WAVE_OK)
            r = m_WaveOut->Queue(header);
        if (r != platform::WAVE_OK) {
            // The state first: the buffers the failed device gave back are then left alone.
            m_WaveRunState = kDeviceError;
            StopPlay(true);
            ShowDeviceError(r);
        }
        return 0;
    }
    m_Position = 0;
    if (m_Playing)
        m_pHost->InvalidateView();
    m_WaveRunState = kFinished;
    StopPlay(true);
    return 0;
}

int CWaveWnd::StopPlay(bool end)
{
    const bool played = m_Playing;
    m_Playing = 0;
    CloseOutput();
    // While it played, the position was the read position, ahead of the picture and up to the
    // data's end; the picture drawn from it once it stopped must still hold sound.
    if (played)
        KeepShownInData();
    if (end)
        m_PlayPressed = 0;
    m_MainFile.Close();
    ShowPlayStatus(false);
    m_Looping = 0;
    std::lock_guard<std::mutex> lock(m_DisplayReadLock);
    m_DisplayFile.Close();
    return 1;
}

void CWaveWnd::KeepShownInData()
{
    const int64_t last = std::max<int64_t>(m_DataLength - m_ShownOffset - m_ShownRange, 0);
    SetPosition(std::clamp<int64_t>(m_Position, 0, last));
}

void CWaveWnd::Pause()
{
    m_Paused = 1;
    if (m_PlayPressed)
        StopPlay(false);
}

void CWaveWnd::ShowRecordStatus(bool setRange)
{
    const double rate = m_WaveFormat.nAvgBytesPerSec;
    if (rate == 0)
        return;
    const double free = static_cast<double>(platform::FreeBytes(m_CurrentPath).value_or(0));
    const double recorded = static_cast<double>(m_RecordedBytes.load());
    const int64_t canRecord = RoundSeconds(free, rate);
    const int64_t done = RoundSeconds(recorded, rate);
    auto h = [](int64_t s) { return static_cast<int>(s / 3600); };
    auto m = [](int64_t s) { return static_cast<int>((s / 60) % 60); };
    auto sec = [](int64_t s) { return static_cast<int>(s % 60); };
    m_pHost->SetStatusText(Format(platform::LoadString(kStrRecordStatus).c_str(), h(canRecord), m(canRecord),
                                  sec(canRecord), h(done), m(done), sec(done), free / kMegabyte,
                                  recorded / kMegabyte));
    if (setRange)
        m_pHost->SetSliderRange(0, canRecord, true);
    if (m_Recording)
        m_pHost->SetSliderPos(done);
}

void CWaveWnd::ShowPlayStatus(bool setRange)
{
    const double rate = m_WaveFormat.nAvgBytesPerSec ? m_WaveFormat.nAvgBytesPerSec : 44100;
    const int64_t position = m_Position;
    const int64_t length = m_DataLength;
    const int64_t elapsed = RoundSeconds(static_cast<double>(position), rate);
    const int64_t remaining = RoundSeconds(static_cast<double>(length - position), rate);
    auto h = [](int64_t s) { return static_cast<int>(s / 3600); };
    auto m = [](int64_t s) { return static_cast<int>((s / 60) % 60); };
    auto sec = [](int64_t s) { return static_cast<int>(s % 60); };
    m_pHost->SetStatusText(Format(platform::LoadString(kStrPlayStatus).c_str(), h(remaining), m(remaining),
                                  sec(remaining), h(elapsed), m(elapsed), sec(elapsed),
                                  static_cast<double>(length - position) / kMegabyte,
                                  static_cast<double>(position) / kMegabyte));
    if (setRange)
        m_pHost->SetSliderRange(0, length, true);
    if (m_Playing)
        m_pHost->SetSliderPos(std::max<int64_t>(position, 0));
}

int CWaveWnd::GetPosition(int64_t& position, int64_t& length) const
{
    position = m_Position;
    length = m_DataLength;
    return 1;
}

double CWaveWnd::GetPositionSeconds() const
{
    const uint32_t rate = m_WaveFormat.nAvgBytesPerSec;
    return rate == 0 ? 0.0 : static_cast<double>(m_Position.load()) / rate;
}

int CWaveWnd::SetPosition(int64_t bytes)
{
    const int align = m_WaveFormat.nBlockAlign;
    m_Position = align == 0 ? bytes : bytes / align * align;
    return 1;
}

int64_t CWaveWnd::ShownStart() const
{
    const int64_t data = std::max<int64_t>(m_DataLength, 0);
    const int64_t position = std::clamp<int64_t>(m_Position, 0, data);
    const int64_t start = std::max<int64_t>(position + m_ShownOffset, 0);
    if (start < data)
        return start;
    // The picture lies past the data's end (a file shorter than the zoomed window, drawn from
    // its start): the window's newest sound is the data's last range, which the copy and the
    // loop then hold in place of nothing.
    return std::clamp<int64_t>(AlignToBlock(m_WaveFormat, data - m_ShownRange), position, data);
}
