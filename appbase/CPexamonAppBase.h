#pragma once
// What the engine and the graph need of the application: the stored doubles and fonts and the
// drawing lock. They live below the sound and display libraries so that those never reach up to
// the application; CPexamonApp derives from this class, so the application's own code names them
// as CPexamonApp's.
#include <mutex>
#include <string>

#include "appbase/FontSettings.h"

namespace platform {
class CDC;
}

class CPexamonAppBase {
public:
    // Doubles are kept as "%lf" text in the C locale; text that is no number reads as 0, a number
    // that is not finite ("nan", "inf") as the default.
    static double GetProfileDouble(const std::string& section, const std::string& key, double def);
    static bool WriteProfileDouble(const std::string& section, const std::string& key, double value);

    // Missing keys take the defaults of the graph font (white "ＭＳ ゴシック", height -16).
    static void GetProfileFont(FontSettings& out, const std::string& section);
    static bool WriteProfileFont(const FontSettings& in, const std::string& section);

    // The stored font fitted to the device a picture is drawn on (CPexamonAppBaseDrawing.cpp).
    static LOGFONTW& ScaleLogFont(LOGFONTW& out, platform::CDC* dc, const LOGFONTW& in);

    // Held around the painting of every block and around every change the user-interface thread
    // makes to the graph object while the refresh thread may draw; re-entrant, like the section it
    // stands for.
    static std::recursive_mutex m_csDraw;
};
