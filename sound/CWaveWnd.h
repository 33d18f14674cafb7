#pragma once
// The sound engine. Its notifications arrive as queued events, so it is an event handler rather
// than a window. The members that the display-refresh thread reads while the user-interface
// thread writes them are atomic.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/event.h>

#include "platform/files/File.h"
#include "platform/memory/ZeroedPages.h"
#include "platform/wave/WaveDevice.h"
#include "platform/wave/WaveEvent.h"
#include "platform/wave/WaveFormat.h"
#include "platform/wave/WaveHeader.h"
#include "sound/CVMemFile.h"
#include "sound/EngineHost.h"

class CWaveletFilterBank;
class JobProgress;

// The engine's own re-posted notifications: the work on a buffer happens when these arrive.
wxDECLARE_EVENT(EVT_WAVEIN_DATA, platform::WaveEvent);
wxDECLARE_EVENT(EVT_WAVEOUT_DONE, platform::WaveEvent);

class CWaveWnd : public wxEvtHandler {
public:
    static constexpr int kWindowBufferBytes = 26000000;
    static constexpr int kDisplayBufferBytes = 26000000;
    static constexpr int kLoopBufferBytes = 262144;
    static constexpr int kMaxHeaders = 512;
    static constexpr int kLevels = 15;
    static constexpr int kMaxBufferFlag = 10;
    // The FFT speed from which device buffers hold one basic block.
    static constexpr int kNoMultiplierSpeed = 10;
    enum SizeMode { kCapture = 0, kPlayback = 1 };
    enum RunState { kRunning = 0, kDeviceError = 1, kFinished = 2 };
    // RecParamDef presets.
    enum { PresetTelephone = 0, PresetRadio = 1, PresetCd = 2, PresetUser = 3 };

    CWaveWnd();
    ~CWaveWnd() override;
    CWaveWnd(const CWaveWnd&) = delete;
    CWaveWnd& operator=(const CWaveWnd&) = delete;

    // WAVE and RF64 files (CWaveWndFiles.cpp). Results are 1 for success, 0 for failure; every
    // failure has been told to the user where it happened.
    int ReadWaveFormat(const std::string& path, WAVEFORMATEX& out);
    int ReadFmtChunk(platform::File& file, WAVEFORMATEX& out);
    int OpenPlayFile(const std::string& path);
    int FindRiffData(platform::File& file);
    int FindRf64Data(platform::File& file);
    int CreateRecordFile();
    // Rewrites the header of the recording file still open as the main file, then closes it.
    int FinishRecordFile();
    // Mode 1: the window ends at the position; other modes: it starts there. Returns the bytes read.
    int ReadWindow(const std::string& path, int64_t position, int mode);
    void GetWaveFormat(WAVEFORMATEX& out) const { out = m_WaveFormat; }

    // The file filter and the shown-range copy (CWaveWndFilter.cpp). 1 when the file was written,
    // 0 when it was not (told to the user, except a cancel and the refused copy onto the current file).
    static constexpr int kFilterBlockFrames = 16384;
    int FilterFile(const std::string& source, const std::string& target, JobProgress* progress);
    void FilterBlock(uint8_t* bytes, int length);
    int PcmToFloat(const uint8_t* bytes, float* channel1, float* channel2, int length);
    int FloatToPcm(int frames, const float* channel1, const float* channel2, uint8_t* bytes);
    // The index of the gain that scales the finest transform level of data at this rate.
    static int FirstFilterGain(uint32_t rate);
    int CopyShownRange(const std::string& target);

    // Devices, buffers and notifications (CWaveWndDevices.cpp).
    void SetHost(EngineHost* host) { m_pHost = host ? host : &s_NoHost; }
    void SizeBuffers(int mode);
    void CreateCallbackWindow();
    int OpenOutput(const std::string& path, WAVEFORMATEX& out);
    int OpenInput(const std::string& path, int sampling, int bit, int channel, int recParamDef, WAVEFORMATEX& out);
    int AllocHeaders();
    void FreeHeaders();
    static int FileExists(const std::string& path);

    // Monitoring, recording and playback (CWaveWndRun.cpp).
    int StartMonitor();
    void StopMonitor();
    int StartRecord();
    // How a recording ended: whole in the recording file; gone from it (deleted, or moved away
    // while it grew, which has been told); or there without a good header (told).
    enum RecordingEnd { RecordingGone = 0, RecordingWhole = 1, RecordingUnheaded = 2 };
    int StopRecord();
    int StartPlay(int mode);
    int StopPlay(bool end);
    void Pause();
    int OnInputData(uint64_t device, platform::WaveHeader* header);
    int OnOutputDone(uint64_t device, platform::WaveHeader* header);
    int FillPlayBuffer(platform::WaveHeader* header, int loop);
    void ShowRecordStatus(bool setRange);
    void ShowPlayStatus(bool setRange);
    int IsPaused() const { return m_Paused; }
    int GetPosition(int64_t& position, int64_t& length) const;
    double GetPositionSeconds() const;
    int SetPosition(int64_t bytes);
    // The data byte at which the view's last picture starts: what loop play repeats and the
    // range copy writes begins there.
    int64_t ShownStart() const;
    // Moves the position back so that the range the picture shows (which may start past the
    // window's first byte: a zoomed waveform shows the window's newest part) ends in the data.
    void KeepShownInData();
    // The refresh thread holds it from its test of the activity flags to the end of its copy;
    // the engine releases the ring and closes the display file only while holding it.
    std::mutex& DisplayReadLock() { return m_DisplayReadLock; }

    // Writes the recording's samples; tests replace it to make a disk fill up or fail.
    std::function<platform::WriteStatus(platform::File&, const void*, size_t)> m_RecordWriter;
    // Writes the recording's 82-byte header for a file of that many bytes at the file's position;
    // false when not all of it was written. Tests replace it to make the header fail.
    std::function<bool(platform::File&, const WAVEFORMATEX&, int64_t fileBytes)> m_HeaderWriter;

    // The current file or device.
    WAVEFORMATEX m_WaveFormat;
    std::string m_CurrentPath;                  // file played, or recording file
    platform::File m_MainFile;
    std::atomic<int64_t> m_DataOffset{0};       // bytes before the first sample
    std::atomic<int64_t> m_DataLength{0};       // sample bytes
    std::atomic<int64_t> m_Position{0};         // play position within the data
    std::atomic<int> m_ShownRange{0};           // data bytes of the view's last picture
    std::atomic<int> m_ShownOffset{0};          // from the position to that picture's first byte
    std::atomic<int> m_WindowBytes{0};          // one analysis window
    platform::ZeroedPages m_WindowBuffer;  // kWindowBufferBytes, filled by ReadWindow
    int64_t m_RecordByteLimit = 0;
    int64_t m_FileByteCounter = 0;              // bytes moved through the main file since it was opened

    // Stored settings (section "Param") and the engine's own state.
    int64_t m_BufferCounter = 0;                // notifications handled since the activity started
    std::atomic<int> m_StopRequest{0};          // the recording's silence auto-stop fired (refresh thread)
    platform::ZeroedPages m_DisplayBuffer; // kDisplayBufferBytes, the refresh loop's newest window
    std::string m_TempFile;
    int m_LoopCounter = 0;                      // bytes read in the current loop pass
    platform::ZeroedPages m_LoopBuffer;    // kLoopBufferBytes
    double m_Level[kLevels] = {};               // wavelet filter gains per level
    int m_FilterWavelet = 0;
    std::unique_ptr<CWaveletFilterBank> m_FilterBank;   // made by the first filter job
    std::unique_ptr<float[]> m_FilterFloats;            // the block's two channels
    std::atomic<int> m_PlayPressed{0};          // normal playback started and not ended; kept across a pause
    std::atomic<int> m_Looping{0};
    int m_EndCounter = 0;                       // silent buffers queued after the end of the data
    int m_AllocatedHeaders = 0;
    std::atomic<int> m_BufferCount{0};          // device buffers in use, 2..512
    std::atomic<int> m_BufferBytes{0};          // bytes per device buffer
    int m_BufferFlag = 3;                       // an analysis window is 2^BufferFlag basic blocks
    int64_t m_ReadPosition = 0;                 // where the main file stands within the data; -1: seek first
    std::atomic<int64_t> m_CapturedBytes{0};    // received while monitoring or recording, paused or not
    std::atomic<int64_t> m_RecordedBytes{0};    // written to the recording file
    std::atomic<int> m_Recording{0};
    std::atomic<int> m_Monitoring{0};
    std::atomic<int> m_Playing{0};
    std::atomic<int> m_Paused{0};
    platform::WaveHeader* m_Headers[kMaxHeaders] = {};
    CVMemFile m_Ring;                           // the capture ring
    platform::File m_DisplayFile;               // the refresh loop's own handle on the play file
    std::atomic<int32_t> m_RingWritePos{0};     // bytes written in the current lap
    std::atomic<int32_t> m_Wrapped{0};          // the first lap has ended
    bool m_WindowMade = false;
    std::string m_ErrorText;                    // the last device error text
    std::unique_ptr<platform::WaveDevice> m_WaveIn;
    std::unique_ptr<platform::WaveDevice> m_WaveOut;
    std::atomic<int> m_WaveRunState{kRunning};

private:
    void OnWaveNotify(platform::WaveEvent& event);
    void OnWimData(platform::WaveEvent& event);
    void OnWomDone(platform::WaveEvent& event);
    void OnInputDataEvent(platform::WaveEvent& event);
    void OnOutputDoneEvent(platform::WaveEvent& event);
    void ReadSettings();
    void WriteSettings();
    // Shows the device's text for the code with a warning icon.
    void ShowDeviceError(platform::WaveResult code);
    // The number of the stored device of that direction in today's list (names), found by its
    // name when the list changed order; a named device that is gone is told once while it stays
    // away, and the default device stands in for it.
    int ChosenDevice(platform::WaveDevice::Direction direction, const std::vector<std::string>& names);
    int QueueAllInput();
    // The capture buffers made and queued on the input device, nothing else touched yet; 0 while
    // a capture runs, or with the device closed when either step fails.
    int PrepareCapture();
    // Queues an input buffer and notes its place: buffers come back in the order queued.
    platform::WaveResult QueueInput(platform::WaveHeader* header);
    // Puts a filled input buffer into the ring and, while recording, the file; false when the
    // recording ended on it. Draining (the stop takes what was captured before it): no status
    // line and no document stop.
    bool StoreInput(platform::WaveHeader* header, bool draining);
    // After the input device stopped: stores every buffer it gave back that was not handled yet.
    void DrainStoppedInput();
    // Rewrites the recording's header for what the file holds now, in place; false when the
    // header or the way back to the file's end could not be written.
    bool UpdateRecordHeader();
    // Ends a recording that cannot go on: tells the user, then the document (as the byte limit
    // does), and finishes the file should the document not have stopped it.
    void EndRecordingOnFault(const std::string& text);
    int FinishRecording(bool tell);
    void CloseInput();
    void CloseOutput();
    void ReleaseRing();
    // A write to the recording file failed: the recording ends with what was written.
    void EndRecordingAfterWriteError(platform::WriteStatus status);

    // Input buffers queued on the device, oldest first (a ring over the header table's size).
    platform::WaveHeader* m_InputOrder[kMaxHeaders] = {};
    int m_InputOrderStart = 0;
    int m_InputOrderCount = 0;
    int64_t m_HeaderUpdatedAt = 0;              // recorded bytes when the header was last rewritten
    bool m_RecordFaultTold = false;             // the user has heard of a fault of this recording's file
    std::string m_GoneDeviceTold[2];            // output, input: the chosen device last told gone

    static EngineHost s_NoHost;
    EngineHost* m_pHost = &s_NoHost;
    std::mutex m_DisplayReadLock;
};
