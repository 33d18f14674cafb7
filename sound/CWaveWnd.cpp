#include "sound/CWaveWnd.h"

CWaveWnd::CWaveWnd() : m_WindowBuffer(std::make_unique<uint8_t[]>(kWindowBufferBytes)) {}

CWaveWnd::~CWaveWnd() = default;

// Filled in with the main frame's status bar and position slider.
void CWaveWnd::ShowPlayStatus(bool /*setRange*/) {}
