#pragma once
// What the document holds of its sound: the engine, the current file and its format, and the
// loaded flag. The graph below the application reads the document through this plain record (no
// virtual functions of its own), so it needs nothing of the document's class.
#include <string>

#include "platform/wave/WaveFormat.h"
#include "sound/CWaveWnd.h"

struct DocumentSound {
    CWaveWnd m_Wave;
    WAVEFORMATEX m_OpenedFormat;    // of the current file, or of the input being captured
    int m_bLoaded = 0;              // a file is open or a recording exists
    int m_bFirstDraw = 0;           // the view has sized the engine's buffers for the file display
    std::string m_CurrentPath;      // the file shown and played; the recording file while or after recording
};
