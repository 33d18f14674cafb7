#pragma once
// What the mixer's GUI tests share: the program's application object under a real wx event
// loop, and one private sound server with stereo sinks, a mono sink and a microphone.
#include <functional>

#include "mixer/CKestralumeApp.h"
#include "support/PrivateSoundServer.h"

class wxSlider;

namespace mixertest {

CKestralumeApp& App();
testsupport::PrivateSoundServer& Server();

// Runs the event loop until done() holds or ms have passed; returns done().
bool PumpUntil(const std::function<bool()>& done, int ms);
void Pump(int ms);

// Moves a slider the way a drag does: new position, then the scroll notification.
void MoveSlider(wxSlider* slider, int position);

} // namespace mixertest
