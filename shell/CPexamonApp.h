#pragma once
// The application object. The profile routines are static: they need no running application, so
// the libraries and headless tests use them as they are.
#include <cstdint>
#include <mutex>
#include <string>

#include <wx/app.h>

#include "shell/FontSettings.h"

namespace platform {
class CDC;
}
class CPexamonDoc;
class CPexamonView;

class CPexamonApp : public wxApp {
public:
    // Doubles are kept as "%lf" text in the C locale; text that is no number reads as 0.
    static double GetProfileDouble(const std::string& section, const std::string& key, double def);
    static bool WriteProfileDouble(const std::string& section, const std::string& key, double value);

    // Missing keys take the defaults of the graph font (white "ＭＳ ゴシック", height -16).
    static void GetProfileFont(FontSettings& out, const std::string& section);
    static bool WriteProfileFont(const FontSettings& in, const std::string& section);

    // The stored font fitted to the device a picture is drawn on (CPexamonAppDrawing.cpp).
    static LOGFONTW& ScaleLogFont(LOGFONTW& out, platform::CDC* dc, const LOGFONTW& in);

    // Held around the painting of every block and around every change the user-interface thread
    // makes to the graph object while the refresh thread may draw; re-entrant, like the section it
    // stands for.
    static std::recursive_mutex m_csDraw;

    // The one document and its view, null until they exist (the document and the view set them).
    static CPexamonDoc* m_pDoc;
    static CPexamonView* m_pView;

    // One tick of the display-refresh thread (CPexamonAppUpdateDisplay.cpp): the newest analysis
    // window of the capture ring or of the play file, handed to the view once. Returns 1.
    static int UpdateDisplay();
    // Bytes from..to-1 of buffer become silence in the engine's current format.
    static void FillSilence(uint8_t* buffer, int64_t from, int64_t to);
    // The key of the block last handed to the view; only the refresh thread uses it.
    static int64_t m_nShownBlock;
};
