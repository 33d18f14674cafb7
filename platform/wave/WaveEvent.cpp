/*
 * Holds the single definition of the event type that the header only declares.
 */
#include "platform/wave/WaveEvent.h"

wxDEFINE_EVENT(EVT_WAVE_NOTIFY, platform::WaveEvent);
