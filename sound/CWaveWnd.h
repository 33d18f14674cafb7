#pragma once
// The sound engine. Its notifications arrive as queued events, so it is an event handler rather
// than a window. The members that the display-refresh thread reads while the user-interface
// thread writes them are atomic.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <wx/event.h>

#include "platform/files/File.h"
#include "platform/wave/WaveFormat.h"

class CWaveWnd : public wxEvtHandler {
public:
    static constexpr int kWindowBufferBytes = 26000000;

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
    int FinishRecordFile();
    // Mode 1: the window ends at the position; other modes: it starts there. Returns the bytes read.
    int ReadWindow(const std::string& path, int64_t position, int mode);
    void GetWaveFormat(WAVEFORMATEX& out) const { out = m_WaveFormat; }

    // Status line and position slider.
    void ShowPlayStatus(bool setRange);

    // The current file or device.
    WAVEFORMATEX m_WaveFormat;
    std::string m_CurrentPath;                  // file played, or recording file
    platform::File m_MainFile;
    std::atomic<int64_t> m_DataOffset{0};       // bytes before the first sample
    std::atomic<int64_t> m_DataLength{0};       // sample bytes
    std::atomic<int64_t> m_Position{0};         // play position within the data
    std::atomic<int> m_ShownRange{0};           // data bytes of the view's last picture
    std::atomic<int> m_WindowBytes{0};          // one analysis window
    std::unique_ptr<uint8_t[]> m_WindowBuffer;  // kWindowBufferBytes, filled by ReadWindow
    int64_t m_RecordByteLimit = 0;
    int64_t m_FileByteCounter = 0;              // bytes moved through the main file since it was opened
};
