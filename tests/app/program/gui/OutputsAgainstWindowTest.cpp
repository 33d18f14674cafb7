// Every output of the graph against the window, for every display mode: the bitmap copy, the
// picture copy (its SVG as librsvg renders it), the print preview on the screen and a printed PDF
// (as pdftoppm renders it). Each output is put over the window's size by its panes' frames (the
// picture and the page keep their own margins), and then its grid lines stand where the window's
// do and it has the window's labels, each centred where the window's is: the level labels by
// their rows, the axis labels under a pane by their columns. The live spectrum is taken of the
// picture that the stop of a monitored tone leaves.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/print.h>

#include "AppGui.h"
#include "app/CommandIds.h"
#include "app/document/CPexamonDoc.h"
#include "app/frame/CMainFrame.h"
#include "app/view/CPexamonView.h"
#include "display/GraphOutput.h"
#include "platform/gdi/CPrinterDC.h"
#include "platform/profile/Profile.h"
#include "support/CommandOutput.h"
#include "support/LiveSinkSuite.h"
#include "support/PicturePixels.h"
#include "support/Snapshots.h"
#include "support/SoundClients.h"

using apptest::App;
using apptest::Pump;
using apptest::PumpUntil;

namespace {

// One picture of the graph as pixels, and how its lines and its text look: light on the screen's
// colours, dark on paper.
struct Output {
    std::string name;
    wxImage image;
    bool paper = false;

    int Lum(int x, int y) const
    {
        return (image.GetRed(x, y) * 30 + image.GetGreen(x, y) * 59 + image.GetBlue(x, y) * 11) / 100;
    }
    bool Grey(int x, int y) const
    {
        const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
        return std::max({r, g, b}) - std::min({r, g, b}) < 50;
    }
    // A pixel of a frame, grid line or tick.
    bool Line(int x, int y) const { return Grey(x, y) && (paper ? Lum(x, y) < 150 : Lum(x, y) > 160); }
    // A pixel of a label's letters (their grey edges included).
    bool Ink(int x, int y) const { return Grey(x, y) && (paper ? Lum(x, y) < 160 : Lum(x, y) > 180); }
    // A pixel of a curve (of any of the graph colours), which may be drawn over a pane's edge.
    bool Curve(int x, int y) const
    {
        const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
        return std::max({r, g, b}) - std::min({r, g, b}) >= 100;
    }
};

struct Pane {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// What is compared of one output: its panes, the grid lines in them and the labels around them.
struct Layout {
    std::vector<Pane> panes;
    std::vector<std::vector<double>> gridRows, gridColumns;   // per pane
    std::vector<std::vector<double>> levelRows;               // per pane: left and right of it
    std::vector<std::vector<double>> axisColumns;             // per pane: the first row of text under it
    std::vector<std::vector<double>> legends;                 // per pane: where the text above it starts
};

// The panes: the longest vertical frame lines at the left stand for their left edges, and the
// longest at the right that match them for their right edges.
std::vector<Pane> FindPanes(const Output& o)
{
    const int w = o.image.GetWidth(), h = o.image.GetHeight();
    struct Run {
        int x, top, bottom;
    };
    std::vector<Run> runs;
    for (int x = 0; x < w; ++x) {
        // A curve drawn over the edge, or crossing it, does not end it.
        int start = -1, last = -1;
        for (int y = 0; y <= h; ++y) {
            const bool line = y < h && o.Line(x, y);
            const bool on = line || (y < h && (o.Curve(x, y) || (o.paper && o.Lum(x, y) < 150)));
            if (on && start < 0)
                start = y;
            if (on)
                last = y;
            if (start >= 0 && (y == h || y - last > 6)) {
                if (last - start >= h / 25)
                    runs.push_back({x, start, last});
                start = -1;
            }
        }
    }
    std::vector<Pane> panes;
    auto edge = [&](int x, int y) { return o.Line(x, y) || o.Curve(x, y); };
    auto across = [&](const Pane& p, int y) {
        int on = 0;
        for (int x = p.left; x <= p.right; ++x)
            on += edge(x, y);
        return on * 10 >= (p.right - p.left + 1) * 9;
    };
    // The top edge runs to the right edge, a curve drawn over it too.
    auto rightOf = [&](int left, int top) {
        int right = left;
        for (int gap = 0; right + 1 < w && gap <= 2; ++right)
            gap = edge(right + 1, top) ? 0 : gap + 1;
        right -= 3;
        while (right > left && !o.Line(right, top))
            --right;
        return right;
    };
    // The frame line all across nearest to y within a few rows from it, in steps of step.
    auto acrossNear = [&](const Pane& p, int y, int step) {
        for (int i = 0; i < 3; ++i, y += step)
            if (y >= 0 && y < h && across(p, y))
                return y;
        return -1;
    };
    // Panes stacked a few rows apart (the wavelet's bands) make one run: they part where the
    // left edge breaks between a frame line all across and the next one (the edge may stand a
    // row past the line, and the line be drawn soft on two rows).
    auto split = [&](const Pane& whole) {
        std::vector<Pane> parts;
        Pane p = whole;
        for (int y = p.top + 2; y < whole.bottom - 2; ++y) {
            const int bottom = acrossNear(p, y - 1, -1);
            if (edge(p.left, y) || bottom < 0)
                continue;
            int next = y;
            while (next < whole.bottom && !edge(p.left, next))
                ++next;
            const int top = acrossNear(p, next, 1);
            if (next - y > 8 || top < 0)
                continue;
            parts.push_back({p.left, p.right, p.top, bottom});
            p.top = top;
            y = top + 1;
        }
        parts.push_back(p);
        // A curve over the top edge of one of them may hide its right end: they all end where
        // most of their top edges do.
        if (parts.size() > 2) {
            std::vector<int> rights;
            for (const Pane& part : parts)
                rights.push_back(rightOf(part.left, part.top));
            std::nth_element(rights.begin(), rights.begin() + rights.size() / 2, rights.end());
            for (Pane& part : parts)
                part.right = rights[rights.size() / 2];
        }
        return parts;
    };
    // The bottom edge is the last row under the run that is a line all across (curves drawn
    // over the left edge may end the run early). Runs with no wide top edge are letters, ticks
    // or a colour scale.
    auto paneOf = [&](const Run& r) {
        Pane p{r.x, rightOf(r.x, r.top), r.top, r.bottom};
        for (int y = r.bottom; y < std::min(h, r.bottom + h / 20) && edge(p.left, y); ++y)
            if (across(p, y))
                p.bottom = y;
        return p;
    };
    int left = -1;
    for (const Run& r : runs) {
        if (left >= 0 && r.x > left + 1)
            break;
        const Pane p = paneOf(r);
        if (p.right - p.left < w / 8)
            continue;
        // A curve along the edge just inside a pane starts a run of its own.
        bool known = false;
        for (const Pane& q : panes)
            known = known || (p.top >= q.top - 2 && p.bottom <= q.bottom + 2);
        if (known)
            continue;
        left = left < 0 ? r.x : left;
        for (const Pane& part : split(p))
            panes.push_back(part);
    }
    std::sort(panes.begin(), panes.end(), [](const Pane& a, const Pane& b) { return a.top < b.top; });
    return panes;
}

// The middles of runs of consecutive indices.
std::vector<double> Middles(const std::vector<int>& at)
{
    std::vector<double> out;
    for (size_t i = 0; i < at.size();) {
        size_t j = i;
        while (j + 1 < at.size() && at[j + 1] == at[j] + 1)
            ++j;
        out.push_back((at[i] + at[j]) / 2.0);
        i = j + 1;
    }
    return out;
}

// The rows (across) or columns (down) inside the pane that are frame lines over most of it.
std::vector<double> GridLines(const Output& o, const Pane& p, bool rows)
{
    std::vector<int> at;
    const int from = rows ? p.top + 2 : p.left + 2, to = rows ? p.bottom - 2 : p.right - 2;
    for (int i = from; i <= to; ++i) {
        int on = 0, n = 0;
        for (int j = rows ? p.left + 1 : p.top + 1; j < (rows ? p.right : p.bottom); ++j, ++n)
            on += rows ? o.Line(j, i) : o.Line(i, j);
        if (n > 0 && on * 10 >= n * 6)
            at.push_back(i);
    }
    return Middles(at);
}

// Bands of consecutive rows of x0..x1, y0..y1 that hold ink: the middle of each.
std::vector<double> InkRows(const Output& o, int x0, int x1, int y0, int y1)
{
    std::vector<int> at;
    for (int y = std::max(0, y0); y <= std::min(y1, o.image.GetHeight() - 1); ++y)
        for (int x = std::max(0, x0); x <= std::min(x1, o.image.GetWidth() - 1); ++x)
            if (o.Ink(x, y)) {
                at.push_back(y);
                break;
            }
    return Middles(at);
}

// The first band of text rows from y0 down within x0..x1, as the groups of its ink columns that
// gaps wider than a third of its height part: the middle of each. Its rows come back in band.
std::vector<double> InkWords(const Output& o, int x0, int x1, int y0, int y1, int* bandTop = nullptr)
{
    x0 = std::max(0, x0);
    x1 = std::min(x1, o.image.GetWidth() - 1);
    auto rowInk = [&](int y) {
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            n += o.Ink(x, y);
        return n;
    };
    int top = std::max(0, y0);
    const int last = std::min(y1, o.image.GetHeight() - 1);
    while (top <= last && rowInk(top) == 0)
        ++top;
    if (top > last)
        return {};
    // The band ends where its ink thins out to a few letters: a caption or a legend that
    // touches a row of labels is not of the row.
    int bottom = top, most = rowInk(top);
    for (int n; bottom + 1 <= last && (n = rowInk(bottom + 1)) > 0 && n * 100 >= most * 15; ++bottom)
        most = std::max(most, n);
    if (bandTop)
        *bandTop = top;
    std::vector<int> columns;
    for (int x = x0; x <= x1; ++x)
        for (int y = top; y <= bottom; ++y)
            if (o.Ink(x, y)) {
                columns.push_back(x);
                break;
            }
    // The labels stand two blanks apart at least, the words of one ("1.0 K") one blank.
    const int gap = std::max(2, (bottom - top + 1) * 5 / 4);
    std::vector<double> words;
    for (size_t i = 0; i < columns.size();) {
        size_t j = i;
        while (j + 1 < columns.size() && columns[j + 1] - columns[j] <= gap)
            ++j;
        words.push_back((columns[i] + columns[j]) / 2.0);
        i = j + 1;
    }
    return words;
}

// The left end of the band of text that stands nearest above the pane, from its left edge on
// (the level labels left of it are not the legend's).
std::vector<double> LegendStart(const Output& o, const Pane& p, int* bandTop = nullptr)
{
    auto inkFrom = [&](int y) {
        for (int x = p.left - 1; x <= p.right; ++x)
            if (o.Ink(x, y))
                return x;
        return -1;
    };
    int y = p.top - 2;
    while (y >= 0 && inkFrom(y) < 0)
        --y;
    if (y < 0)
        return {};
    int left = inkFrom(y);
    for (; y >= 0 && inkFrom(y) >= 0; --y)
        left = std::min(left, inkFrom(y));
    if (bandTop)
        *bandTop = y + 1;
    return {double(left)};
}

Layout Measure(const Output& o)
{
    Layout l;
    l.panes = FindPanes(o);
    const int w = o.image.GetWidth(), h = o.image.GetHeight();
    for (size_t k = 0; k < l.panes.size(); ++k) {
        const Pane& p = l.panes[k];
        l.gridRows.push_back(GridLines(o, p, true));
        l.gridColumns.push_back(GridLines(o, p, false));
        // The level labels reach half a row above the pane at most; what lies further up
        // belongs to the pane above.
        const int above = k == 0 ? 0 : (l.panes[k - 1].bottom + p.top) / 2;
        std::vector<double> rows = InkRows(o, 0, p.left - 2, above, p.bottom);
        // Right of the pane up to the next frame line (the wavelet display has panes side by side).
        int next = p.right + 2;
        for (; next < w; ++next) {
            int run = 0, longest = 0;
            for (int y = p.top; y <= p.bottom; ++y) {
                run = o.Line(next, y) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            if (longest > (p.bottom - p.top) / 2)
                break;
        }
        for (double y : InkRows(o, p.right + 2, next - 3, above, p.bottom))
            rows.push_back(y);
        l.levelRows.push_back(rows);
        // Between two panes the labels of the upper one lie in the upper half; the text nearest
        // the lower one is its legend, also where the upper one has no labels.
        const int below = k + 1 < l.panes.size() ? (p.bottom + l.panes[k + 1].top) / 2 : h - 1;
        int band = 0;
        std::vector<double> words = InkWords(o, p.left - (p.right - p.left) / 10,
                                             p.right + (p.right - p.left) / 10, p.bottom + 2, below, &band);
        int legend = 0;
        if (k + 1 < l.panes.size() && !LegendStart(o, l.panes[k + 1], &legend).empty() && band >= legend - 1)
            words.clear();
        l.axisColumns.push_back(words);
    }
    for (const Pane& p : l.panes)
        l.legends.push_back(LegendStart(o, p));
    return l;
}

std::string Join(const std::vector<double>& v)
{
    std::ostringstream s;
    for (double d : v)
        s << ' ' << std::lround(d);
    return s.str();
}

// How closely an output's positions follow the window's. Every one of the window's has one of
// the output's and the other way round (the window's own pixels); or half of the fewer have their
// match at least, and few of the output's have none (an output of other proportions has room for
// other labels); or not compared (an axis that does not follow the frame).
enum class Match { Every, Most, None };

// The window's positions against the output's put over the window by the pane's frame, each
// within tolerance. Lines that lie within the tolerance of the pane's edges may stand on the edge
// in one of the two and are left out of both.
void ExpectSame(const std::string& what, std::vector<double> window, std::vector<double> output, double from0,
                double to0, double from1, double to1, double tolerance, double edgeLo, double edgeHi, Match match)
{
    if (match == Match::None)
        return;
    for (double& v : output)
        v = from0 + (v - from1) * (to0 - from0) / (to1 - from1);
    auto inner = [&](std::vector<double>& v) {
        v.erase(std::remove_if(v.begin(), v.end(),
                               [&](double d) { return d < edgeLo + tolerance + 1 || d > edgeHi - tolerance - 1; }),
                v.end());
    };
    inner(window);
    inner(output);
    size_t matched = 0;
    std::vector<bool> taken(output.size());
    for (double v : window)
        for (size_t i = 0; i < output.size(); ++i)
            if (!taken[i] && std::abs(v - output[i]) <= tolerance) {
                taken[i] = true;
                ++matched;
                break;
            }
    const bool same = match == Match::Every
                          ? matched == window.size() && matched == output.size()
                          : matched * 2 >= std::min(window.size(), output.size()) &&
                                (output.size() - matched) * 4 <= output.size();
    EXPECT_TRUE(same) << what << ": window at" << Join(window) << ", output at" << Join(output);
}

// labels: how closely the labels follow; axis: the same for the axis under a pane; levels: the
// same for the level labels beside it.
void Compare(const Layout& window, const Layout& out, const std::string& name, Match labels, Match axis,
             Match levels)
{
    ASSERT_FALSE(window.panes.empty()) << "the window shows no pane";
    auto panes = [](const Layout& l) {
        std::ostringstream s;
        for (const Pane& p : l.panes)
            s << " (" << p.left << ".." << p.right << " x " << p.top << ".." << p.bottom << ")";
        return s.str();
    };
    ASSERT_EQ(out.panes.size(), window.panes.size()) << name << ": the panes" << panes(out) << " against" << panes(window);
    for (size_t k = 0; k < window.panes.size(); ++k) {
        const Pane& a = window.panes[k];
        const Pane& b = out.panes[k];
        const std::string pane = name + ", pane " + std::to_string(k + 1) + " (" + std::to_string(b.left) + ".." +
                                 std::to_string(b.right) + " x " + std::to_string(b.top) + ".." +
                                 std::to_string(b.bottom) + ")";
        ExpectSame(pane + ", grid rows", window.gridRows[k], out.gridRows[k], a.top, a.bottom, b.top, b.bottom, 2,
                   a.top, a.bottom, labels);
        ExpectSame(pane + ", grid columns", window.gridColumns[k], out.gridColumns[k], a.left, a.right, b.left,
                   b.right, 2, a.left, a.right, axis);
        ExpectSame(pane + ", level labels", window.levelRows[k], out.levelRows[k], a.top, a.bottom, b.top, b.bottom,
                   3, -1e9, 1e9, levels);
        ExpectSame(pane + ", axis labels", window.axisColumns[k], out.axisColumns[k], a.left, a.right, b.left,
                   b.right, 3, -1e9, 1e9, axis);
        ExpectSame(pane + ", legend", window.legends[k], out.legends[k], a.left, a.right, b.left, b.right, 3, -1e9,
                   1e9, Match::Every);
    }
}

// --- the outputs, as the user makes them ---

CPexamonView& View()
{
    return *CPexamonApp::m_pView;
}

void EnsurePng()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

wxImage ReadPng(const std::string& path)
{
    EnsurePng();
    wxImage image;
    image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
    if (image.HasAlpha()) {
        // A transparent picture lies on white paper.
        unsigned char* rgb = image.GetData();
        const unsigned char* alpha = image.GetAlpha();
        for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i)
            for (int c = 0; c < 3; ++c)
                rgb[3 * i + c] = static_cast<unsigned char>((rgb[3 * i + c] * alpha[i] + 255 * (255 - alpha[i])) / 255);
        image.ClearAlpha();
    }
    return image;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Clipboard(const std::string& args)
{
    return testsupport::ReadClipboard(args, PumpUntil);
}

wxImage WindowPixels()
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    const testsupport::PicturePixels p(View().m_Picture.Surface());
    wxImage image(p.width, p.height, false);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint32_t px = p.At(x, y);
            image.SetRGB(x, y, px >> 16 & 0xFF, px >> 8 & 0xFF, px & 0xFF);
        }
    return image;
}

wxImage BitmapCopy(const testsupport::TempDir& dir)
{
    EXPECT_TRUE(apptest::ChooseFromMenu('e', 'b', ID_COPY_BITMAP));
    const std::string png = dir.File("bitmap.png");
    WriteFile(png, Clipboard("-t image/png"));
    return ReadPng(png);
}

wxImage PictureCopy(const testsupport::TempDir& dir)
{
    EXPECT_TRUE(apptest::ChooseFromMenu('e', 'p', ID_COPY_PICTURE));
    const std::string svg = dir.File("picture.svg"), png = dir.File("picture.png");
    WriteFile(svg, Clipboard("-t image/svg+xml"));
    const std::string command = "rsvg-convert -w " + std::to_string(kPictureWidth) + " -h " +
                                std::to_string(kPictureHeight) + " -o " + png + " " + svg;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadPng(png);
}

// The page inside its outline on the preview's canvas: the outline is the first dark column that
// runs down most of the canvas.
wxImage PageOf(const wxImage& canvas)
{
    if (!canvas.IsOk())
        return canvas;
    const int w = canvas.GetWidth(), h = canvas.GetHeight();
    auto dark = [&](int x, int y) { return canvas.GetRed(x, y) < 100 && canvas.GetGreen(x, y) < 100; };
    for (int x = 0; x < w; ++x) {
        int top = -1, bottom = -1;
        for (int y = 0; y < h; ++y)
            if (dark(x, y)) {
                if (top < 0)
                    top = y;
                bottom = y;
            } else if (top >= 0 && bottom - top < h / 2) {
                top = -1;
            }
        if (top < 0 || bottom - top < h / 2)
            continue;
        int right = x + 1;
        while (right < w && dark(right, top))
            ++right;
        return canvas.GetSubImage(wxRect(x + 3, top + 3, right - 1 - x - 6, bottom - top - 6));
    }
    return wxImage();
}

wxPreviewFrame* PreviewFrame()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* p = dynamic_cast<wxPreviewFrame*>(w); p && p->IsShown())
            return p;
    return nullptr;
}

// The preview's canvas as the screen shows it, with the page large enough to read.
wxImage PrintPreview(const testsupport::TempDir& dir)
{
    EXPECT_TRUE(apptest::ChooseFromMenu('f', 'v', ID_PRINT_PREVIEW));
    EXPECT_TRUE(PumpUntil([] { return PreviewFrame() != nullptr; }, 10000)) << "the preview opens";
    wxPreviewFrame* frame = PreviewFrame();
    if (!frame)
        return wxImage();
    frame->SetSize(0, 0, 1600, 1000);
    wxPrintPreviewBase* preview = frame->GetControlBar()->GetPrintPreview();
    preview->SetZoom(80);
    wxWindow* canvas = preview->GetCanvas();
    Pump(300);
    canvas->Refresh();
    canvas->Update();
    Pump(300);
    const wxRect r = canvas->GetScreenRect();
    const std::string png = dir.File("preview.png");
    const std::string command = "import -window root -crop " + std::to_string(r.width) + "x" +
                                std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y) +
                                " +repage " + png;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    frame->Close(true);
    PumpUntil([] { return PreviewFrame() == nullptr; }, 5000);
    return PageOf(ReadPng(png));
}

// An A4 page at 144 dots per inch printed by the view into a PDF, rendered back.
wxImage PrintedPdf(const testsupport::TempDir& dir)
{
    const std::string pdf = dir.File("page.pdf"), png = dir.File("page");
    CPrinterDC* dc = nullptr;
    EXPECT_TRUE(CPrinterDC::CreatePdf(dc, pdf, 1190, 1684, 144));
    const GraphRectangle inside =
        GetPrintRect(GraphRectangle{0, 1190, 0, 1684}, MarginRect{567, 567, 567, 567}, 144, 144);
    EXPECT_EQ(View().OnPrint(dc, inside), 1);
    delete dc;
    const std::string command = "pdftoppm -r 144 -png -singlefile " + pdf + " " + png;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadPng(png + ".png");
}

// A display mode as the user leaves it in the settings, shown on a file.
struct Row {
    const char* name;
    int displayMode;     // FFTFlg
    int waveLinear = 0;  // the waveform in dB
    int twoChannels = 0; // 2ChMethod
    int axis = 0;        // FFTMemFlag
    int spector = 0;     // octave bands
    // The axis under the pane does not follow its frame: a label is tried at every semitone (which
    // of them fit is the font's proportion to the pane), or the chart's time runs one column of
    // dots a block.
    bool axisOffFrame = false;
    // The level labels stand one line of the font inside the pane's top and bottom edges, so on
    // a page, whose panes are tall beside the font, they do not follow the frame.
    bool levelsOffFrame = false;
};

// Writes the row's display settings, as the user leaves them.
platform::Profile& DisplaySettings(platform::Profile& p, const Row& row)
{
    p.SetKey(CPexamonApp::kProfileKey);
    p.WriteInt("Parameter", "FFTFlg", row.displayMode);
    p.WriteInt("Param", "WaveLinear", row.waveLinear);
    p.WriteInt("Param", "2ChMethod", row.twoChannels);
    p.WriteInt("Param", "FFTMemFlag", row.axis);
    p.WriteInt("Param", "Spector", row.spector);
    return p;
}

// Every output of what the window shows now, against the window.
void ExpectOutputsLikeTheWindow(const Row& row, const testsupport::TempDir& dir, const std::string& name)
{
    std::vector<Output> outputs;
    outputs.push_back({"window", WindowPixels(), false});
    outputs.push_back({"bitmap copy", BitmapCopy(dir), false});
    outputs.push_back({"picture copy", PictureCopy(dir), false});
    outputs.push_back({"print preview", PrintPreview(dir), true});
    outputs.push_back({"PDF", PrintedPdf(dir), true});
    if (const std::string folder = testsupport::SnapshotFolder(); !folder.empty())
        for (const Output& o : outputs)
            if (o.image.IsOk())
                o.image.SaveFile(wxString::FromUTF8(folder + "/" + name + " " + o.name + ".png"), wxBITMAP_TYPE_PNG);
    const Layout window = Measure(outputs[0]);
    for (size_t i = 1; i < outputs.size(); ++i) {
        SCOPED_TRACE(outputs[i].name);
        ASSERT_TRUE(outputs[i].image.IsOk()) << outputs[i].name;
        const Match labels = i == 1 ? Match::Every : Match::Most;
        Compare(window, Measure(outputs[i]), outputs[i].name, labels,
                row.axisOffFrame && labels != Match::Every ? Match::None : labels,
                row.levelsOffFrame && outputs[i].paper ? Match::None : labels);
    }
}

std::string TestName(const ::testing::TestParamInfo<Row>& info)
{
    std::string n = info.param.name;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
}

class OutputsAgainstWindow : public ::testing::TestWithParam<Row> {};

TEST_P(OutputsAgainstWindow, EveryOutputHasTheWindowsGridAndLabels)
{
    const Row row = GetParam();
    apptest::Session session;
    const std::string file = session.Dir().File("tone.wav");
    const std::string sox = "sox -D -q -n -r 44100 -c 2 -b 16 " + file + " synth 2 sine 1000 vol 0.5";
    ASSERT_EQ(std::system(sox.c_str()), 0);
    DisplaySettings(platform::Profile::Instance(), row);
    ASSERT_TRUE(session.Start(file));
    App().MainFrame()->Raise();
    Pump(300);
    ASSERT_EQ(View().DisplayMode, row.displayMode);
    ExpectOutputsLikeTheWindow(row, session.Dir(), row.name);
}

// The live displays, monitoring a tone another program plays into the sink: the outputs are
// taken of the picture the stop leaves, which no more sound changes between them.
class LiveOutputsAgainstWindow : public testsupport::LiveSinkSuite<::testing::TestWithParam<Row>> {};

TEST_P(LiveOutputsAgainstWindow, EveryOutputOfTheStoppedPictureHasTheWindowsGridAndLabels)
{
    ASSERT_TRUE(server->Ready());
    const Row row = GetParam();
    apptest::Session session;
    const std::string tone = session.Dir().File("tone.wav");
    const std::string sox = "sox -D -q -n -r 44100 -c 2 -b 16 " + tone + " synth 30 sine 1000 vol 0.5";
    ASSERT_EQ(std::system(sox.c_str()), 0);
    DisplaySettings(apptest::LiveSoundSettings(session.Dir().File("temp.wav")), row);
    ASSERT_TRUE(session.Start());
    App().MainFrame()->Raise();
    ASSERT_EQ(View().DisplayMode, row.displayMode);
    testsupport::ChildProcesses children;
    ASSERT_TRUE(children.Spawn({"paplay", "--device=live", tone}));
    ASSERT_TRUE(PumpUntil([] { return server->SinkHasInput("live"); }, 10000));
    ASSERT_TRUE(apptest::ChooseFromMenu('s', 'm', ID_MONITOR));
    CPexamonDoc* doc = CPexamonApp::m_pDoc;
    ASSERT_TRUE(PumpUntil([&] { return doc->m_Wave.m_CapturedBytes > 0; }, 5000)) << "the tone comes in";
    Pump(1000);
    ASSERT_TRUE(apptest::ChooseFromMenu('s', 's', ID_STOP));
    children.EndAll();
    Pump(300);
    ExpectOutputsLikeTheWindow(row, session.Dir(), std::string("live ") + row.name);
}

const Row kRows[] = {
    {"waveform", 0},
    {"waveform in dB", 0, 1},
    {"Lissajous", 0, 0, 4},
    {"spectrum linear", 1, 0, 0, 0, 0},
    {"spectrum log", 1, 0, 0, 1, 0},
    {"spectrum notes", 1, 0, 0, 3, 0, true},
    {"octave 1-1", 1, 0, 0, 1, 1},
    {"octave 1-3", 1, 0, 0, 1, 2},
    {"octave 1-12", 1, 0, 0, 1, 3},
    {"chart", 4, 0, 0, 0, 0, true},
    {"wavelet", 2, 0, 0, 0, 0, false, true},
};

INSTANTIATE_TEST_SUITE_P(Modes, OutputsAgainstWindow, ::testing::ValuesIn(kRows), TestName);

const Row kLiveRows[] = {
    {"spectrum", 1, 0, 0, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Live, LiveOutputsAgainstWindow, ::testing::ValuesIn(kLiveRows), TestName);

} // namespace
