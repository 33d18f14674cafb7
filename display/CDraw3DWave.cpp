/*
 * Restores the two projection factors from the profile at construction and writes them back at
 * destruction, after the drawing thread has stopped and the horizons are freed. The line count is
 * derived from the display mode in force.
 */
#include "display/CDraw3DWave.h"

#include "platform/profile/Profile.h"
#include "appbase/CPexamonAppBase.h"

namespace {

const char k3DWave[] = "3DWave";

// The projection factors are kept with three decimals.
void WriteFactor(const char* key, double value)
{
    platform::Profile::Instance().WriteString(k3DWave, key, platform::Profile::FormatDouble("%5.3f", value));
}

} // namespace

CDraw3DWave::CDraw3DWave()
{
    dXFPar = GetStoredDouble(k3DWave, "dXFPar", 0.262);
    dYFPar = GetStoredDouble(k3DWave, "dYFPar", 0.134);
}

CDraw3DWave::~CDraw3DWave()
{
    // Nothing may go while the refresh thread can still draw.
    StopDrawThread();
    for (int*& h : pHorizon) {
        delete[] h;
        h = nullptr;
    }
    WriteFactor("dXFPar", dXFPar);
    WriteFactor("dYFPar", dYFPar);
}

int CDraw3DWave::GetLineCount()
{
    if (DisplayMode == 3) {
        if (n3DDirection == 1)
            nLineCount = n3DFreqTime2;
        else if (Spector != 0)
            nLineCount = n3DOctTime;
        else
            nLineCount = n3DSpecTime;
    } else if (DisplayMode == 4) {
        nLineCount = n3DMapTime;
    }
    // Modes other than 3 and 4 return the stored count unchanged.
    return nLineCount;
}
