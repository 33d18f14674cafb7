// The engine's devices, buffers, notifications and stored settings.
#include "sound/CWaveWnd.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <sys/stat.h>

#include "platform/files/DocumentsFolder.h"
#include "platform/profile/Profile.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/wave/WaveBackend.h"
#include "sound/Common.h"
#include "sound/StoredSoundDevice.h"

wxDEFINE_EVENT(EVT_WAVEIN_DATA, platform::WaveEvent);
wxDEFINE_EVENT(EVT_WAVEOUT_DONE, platform::WaveEvent);

EngineHost CWaveWnd::s_NoHost;

namespace {

const char kSection[] = "Param";
constexpr int kStrNoSoundCard = 41514;
const char kBadSelection[] = "サウンドカードの選択項目が正しくありません。";
constexpr int kCaptureQueueBytes = 524288;
constexpr int kEmptyBufferBytes = 8192;
// The buffers of a playback are refilled by the user-interface thread as the device gives them
// back; on a busy desktop that thread is now and then held off for longer than the few buffers
// the capture time alone would queue (93 ms at 44.1 kHz), and the sound breaks. Half a second
// queued rides out such stalls; the picture still follows what is heard (the refresh loop
// takes the queued buffers off the play position) and stop and pause empty the device at once.
constexpr int kPlayQueueMs = 500;

using Dir = platform::WaveDevice::Direction;

void Warn(const std::string& text)
{
    platform::ShowMessage(text, std::string(), platform::MB_OK | platform::MB_ICONWARNING);
}

constexpr int kMaxLevelTenths = 20;

// A gain times 10, truncated, within the stored range.
int LevelTenths(double gain)
{
    const double tenths = gain * 10;
    return tenths >= kMaxLevelTenths ? kMaxLevelTenths : tenths > 0 ? static_cast<int>(tenths) : 0;
}

} // namespace

void CWaveWnd::ReadSettings()
{
    auto& profile = platform::Profile::Instance();
    m_BufferFlag = profile.GetInt(kSection, "BufferFlag", 3);
    m_TempFile = profile.GetString(kSection, "TempFile", platform::DocumentsFolder() + "/temp.dat");
    // Gains are kept within what the filter dialog can set (0 to 2.0 in tenths), so that no stored
    // value gives a gain that its write-back cannot hold.
    for (int i = 0; i < kLevels; ++i) {
        int stored = profile.GetInt(kSection, "Level" + std::to_string(i), 10);
        m_Level[i] = std::clamp(stored, 0, kMaxLevelTenths) / 10.0;
    }
    // The folder of the path, one level; no file is made there.
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(m_TempFile).parent_path();
    if (!folder.empty())
        std::filesystem::create_directory(folder, ec);
}

void CWaveWnd::WriteSettings()
{
    auto& profile = platform::Profile::Instance();
    profile.WriteInt(kSection, "BufferFlag", m_BufferFlag);
    profile.WriteString(kSection, "TempFile", m_TempFile);
    for (int i = 0; i < kLevels; ++i)
        profile.WriteInt(kSection, "Level" + std::to_string(i), LevelTenths(m_Level[i]));
}

void CWaveWnd::SizeBuffers(int mode)
{
    // A stored value outside the capture-time choices would size windows past the buffers.
    int b = std::clamp(m_BufferFlag, 0, kMaxBufferFlag);
    // A slower machine gets shorter analysis windows.
    const struct { int speed, flag; } caps[] = {{200, 9}, {100, 8}, {50, 7}, {25, 6}, {13, 5}, {7, 4}};
    // Every count from `enough` on sizes alike, so the start-up speed test need not have ended.
    int enough = kNoMultiplierSpeed;
    for (const auto& c : caps)
        if (b > c.flag)
            enough = std::max(enough, c.speed + 1);
    const int speed = std::max(1, m_pHost->FFTSpeed(enough));
    for (const auto& c : caps)
        if (speed <= c.speed)
            b = std::min(b, c.flag);
    // ... and longer device buffers, so that fewer blocks are analysed.
    int m = 1;
    if (speed <= 4) {
        m = 4;
        b = std::max(b, 2);
    } else if (speed < kNoMultiplierSpeed) {
        m = 2;
        b = std::max(b, 1);
    }
    m_BufferFlag = b;

    int frames;
    switch (m_WaveFormat.nSamplesPerSec) {
    case 11025: frames = 128; break;
    case 22050: frames = 256; break;
    case 96000: frames = 1024; break;
    case 192000: frames = 2048; break;
    default: frames = 512; break;   // 44100, 48000 and anything else
    }
    const int align = m_WaveFormat.nBlockAlign;
    int bufferBytes = align * frames * m;
    m_WindowBytes = bufferBytes * ((1 << b) / m);

    int count;
    if (mode == kCapture) {
        if (bufferBytes == 0)
            bufferBytes = kEmptyBufferBytes;
        count = kCaptureQueueBytes / bufferBytes;
    } else if (b < 4) {
        count = 2 * align;
    } else if (b <= 5) {
        count = align * b / 2;
    } else {
        count = align * b;
    }
    if (mode != kCapture && bufferBytes > 0) {
        const int64_t queue = static_cast<int64_t>(m_WaveFormat.nAvgBytesPerSec) * kPlayQueueMs / 1000;
        count = std::max(count, static_cast<int>((queue + bufferBytes - 1) / bufferBytes));
    }
    m_BufferBytes = bufferBytes;
    m_BufferCount = std::clamp(count == 0 ? 2 : count, 2, kMaxHeaders);
}

void CWaveWnd::CreateCallbackWindow()
{
    // Notifications are queued events to this handler; no window is needed to receive them.
    m_WindowMade = true;
}

void CWaveWnd::ShowDeviceError(platform::WaveResult code)
{
    m_ErrorText = platform::WaveErrorText(code);
    Warn(m_ErrorText);
}

int CWaveWnd::ChosenDevice(Dir direction, const std::vector<std::string>& names)
{
    const StoredSoundDevice stored = StoredSoundDevice::Read(direction);
    bool gone = false;
    const int device = stored.Resolve(names, gone);
    std::string& told = m_GoneDeviceTold[direction == Dir::Output ? 0 : 1];
    if (!gone) {
        told.clear();
        return device;
    }
    if (told != stored.name) {
        told = stored.name;
        Warn(FormatText(direction == Dir::Output ? "選択した再生用サウンドカード「%s」が見つかりません。\n"
                                                   "既定のサウンドカードを使います。"
                                                 : "選択した録音用サウンドカード「%s」が見つかりません。\n"
                                                   "既定のサウンドカードを使います。",
                        stored.name.c_str()));
    }
    return device;
}

int CWaveWnd::OpenOutput(const std::string& path, WAVEFORMATEX& out)
{
    auto& backend = platform::WaveBackend::Current();
    const std::vector<std::string> names = backend.DeviceNames(Dir::Output);
    const int count = static_cast<int>(names.size());
    if (count == 0) {
        Warn(platform::LoadString(kStrNoSoundCard));
        return 0;
    }
    m_CurrentPath = path;
    m_EndCounter = 0;
    CreateCallbackWindow();
    if (!ReadWaveFormat(path, m_WaveFormat))
        return 0;
    out = m_WaveFormat;
    CloseOutput();
    m_FileByteCounter = 0;
    m_WaveRunState = kRunning;

    const int device = ChosenDevice(Dir::Output, names);
    if (device >= count) {
        Warn(kBadSelection);
        return 0;
    }
    // A number below the default device's names no device: the device layer tells it so.
    platform::WaveResult r = backend.Open(Dir::Output, device, m_WaveFormat, this, m_WaveOut);
    if (r != platform::WAVE_OK) {
        ShowDeviceError(r);
        return 0;
    }
    return 1;
}

int CWaveWnd::OpenInput(const std::string& path, int sampling, int bit, int channel, int recParamDef,
                        WAVEFORMATEX& out)
{
    auto& backend = platform::WaveBackend::Current();
    const std::vector<std::string> names = backend.DeviceNames(Dir::Input);
    const int count = static_cast<int>(names.size());
    if (count == 0) {
        Warn(platform::LoadString(kStrNoSoundCard));
        return 0;
    }
    CreateCallbackWindow();
    CloseInput();
    m_FileByteCounter = 0;
    m_WaveRunState = kRunning;

    const int device = ChosenDevice(Dir::Input, names);
    if (device >= count) {
        Warn(kBadSelection);
        return 0;
    }
    WAVEFORMATEX format;
    switch (recParamDef) {
    case PresetTelephone: format = platform::MakePcmFormat(11025, 8, 1); break;
    case PresetRadio: format = platform::MakePcmFormat(22050, 8, 1); break;
    case PresetCd: format = platform::MakePcmFormat(44100, 16, 2); break;
    default:
        format = platform::MakePcmFormat(static_cast<uint32_t>(sampling), static_cast<uint16_t>(bit),
                                         static_cast<uint16_t>(channel));
        break;
    }
    platform::WaveResult r = backend.Open(Dir::Input, device, format, this, m_WaveIn);
    if (r != platform::WAVE_OK) {
        ShowDeviceError(r);
        return 0;
    }
    if (!m_WaveIn) {
        m_WaveRunState = kDeviceError;
        return 0;
    }
    m_WaveFormat = format;
    m_CurrentPath = path;
    out = format;
    return 1;
}

int CWaveWnd::AllocHeaders()
{
    FreeHeaders();
    const int count = m_BufferCount;
    const uint32_t bytes = static_cast<uint32_t>(m_BufferBytes.load());
    for (int i = 0; i < count; ++i) {
        auto* h = new (std::nothrow) platform::WaveHeader();
        if (!h)
            return 0;
        h->data = new (std::nothrow) uint8_t[bytes]();
        if (!h->data) {
            delete h;
            return 0;
        }
        h->bufferLength = bytes;
        m_Headers[i] = h;
        m_AllocatedHeaders = i + 1;
    }
    return 1;
}

void CWaveWnd::FreeHeaders()
{
    // A header is never freed while a device may still hold it or post it: a device that was
    // given buffers is closed first, so that its notifications still on their way are stale.
    if (m_WaveIn && m_WaveIn->HasHadBuffers())
        CloseInput();
    if (m_WaveOut && m_WaveOut->HasHadBuffers())
        CloseOutput();
    for (int i = 0; i < m_AllocatedHeaders; ++i) {
        if (m_Headers[i]) {
            delete[] m_Headers[i]->data;
            delete m_Headers[i];
            m_Headers[i] = nullptr;
        }
    }
    m_AllocatedHeaders = 0;
}

int CWaveWnd::FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? 1 : 0;
}

void CWaveWnd::CloseInput()
{
    if (!m_WaveIn)
        return;
    m_WaveIn->Stop();
    m_WaveIn->Reset();
    for (int i = 0; i < m_AllocatedHeaders; ++i)
        if (m_Headers[i])
            m_WaveIn->Unprepare(m_Headers[i]);
    m_WaveIn->Close();
    m_WaveIn.reset();
}

void CWaveWnd::CloseOutput()
{
    if (!m_WaveOut)
        return;
    m_WaveOut->Reset();
    for (int i = 0; i < m_AllocatedHeaders; ++i)
        if (m_Headers[i])
            m_WaveOut->Unprepare(m_Headers[i]);
    m_WaveOut->Close();
    m_WaveOut.reset();
}

void CWaveWnd::OnWaveNotify(platform::WaveEvent& event)
{
    if (event.GetKind() == platform::WaveEvent::InputData)
        OnWimData(event);
    else
        OnWomDone(event);
}

// The device's notification is put behind whatever the thread has queued already.
void CWaveWnd::OnWimData(platform::WaveEvent& event)
{
    QueueEvent(new platform::WaveEvent(EVT_WAVEIN_DATA, event.GetKind(), event.GetDevice(), event.GetHeader()));
}

void CWaveWnd::OnWomDone(platform::WaveEvent& event)
{
    QueueEvent(new platform::WaveEvent(EVT_WAVEOUT_DONE, event.GetKind(), event.GetDevice(), event.GetHeader()));
}

void CWaveWnd::OnInputDataEvent(platform::WaveEvent& event)
{
    OnInputData(event.GetDevice(), event.GetHeader());
}

void CWaveWnd::OnOutputDoneEvent(platform::WaveEvent& event)
{
    OnOutputDone(event.GetDevice(), event.GetHeader());
}
