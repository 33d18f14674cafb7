#pragma once
// The format and the size of the sound engine's current file.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <wx/dialog.h>

#include "platform/wave/WaveFormat.h"

class CWaveWnd;

class CFileInfoDlg : public wxDialog {
public:
    explicit CFileInfoDlg(CWaveWnd* wave = nullptr);
    int DoModal();

    // The five texts: rate, mono or stereo, bits, whole seconds and the size.
    static std::array<std::string, 5> Describe(const WAVEFORMATEX& format, int64_t dataBytes);

    CWaveWnd* m_pWaveWnd;
    // The file's own format where the engine runs in another (a capture while a file is shown).
    std::optional<WAVEFORMATEX> m_FileFormat;
};
