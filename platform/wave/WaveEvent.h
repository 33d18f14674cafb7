#pragma once
// The notification of a wave device: a filled input buffer or a heard output buffer. Devices queue
// it to the handler given at open, so it is handled on the UI thread, in order, also while a
// modal dialog runs. The device id tells notifications of a device that has since been closed
// apart: ids are never reused within a process, and a stale header must not be touched.
#include <cstdint>

#include <wx/event.h>

#include "platform/wave/WaveHeader.h"

namespace platform {

class WaveEvent : public wxEvent {
public:
    enum Kind { InputData, OutputDone };

    WaveEvent(wxEventType type, Kind kind, uint64_t device, WaveHeader* header)
        : wxEvent(0, type), m_kind(kind), m_device(device), m_header(header)
    {
    }
    wxEvent* Clone() const override { return new WaveEvent(*this); }

    Kind GetKind() const { return m_kind; }
    uint64_t GetDevice() const { return m_device; }
    WaveHeader* GetHeader() const { return m_header; }

private:
    Kind m_kind;
    uint64_t m_device;
    WaveHeader* m_header;
};

} // namespace platform

wxDECLARE_EVENT(EVT_WAVE_NOTIFY, platform::WaveEvent);
