// Drawers of the displays that are not built yet: the two 3-D drawers, the time-frequency chart
// and the 3-D marker lines. They draw nothing; each moves to its own file
// when its display is built.
#include "display/CDraw3DWave.h"

void CDraw3DWave::Draw3DFreq(CDC*) {}
void CDraw3DWave::Draw3DTime(CDC*) {}
void CDraw3DWave::DrawTimeFreqChart(CDC*) {}
void CDraw3DWave::DrawMarkers3D(CDC*, int, int, int) {}
