// The clipboard copies as another program sees them: the targets offered and what each holds.
#include <string>

#include <cairo.h>
#include <gtest/gtest.h>

#include "ShellGui.h"
#include "platform/gdi/CBrush.h"
#include "platform/gdi/CMetaFileDC.h"
#include "app/GraphClipboard.h"
#include "support/CommandOutput.h"

namespace {

// Puts a recorded picture or a bitmap on the clipboard and reads it back by target name, first the
// list of targets and then the contents. The reader is given PumpUntil because the program that
// owns the clipboard answers requests from its own event loop, which must keep turning meanwhile.
// Picture sizes are taken from the PNG bytes themselves.
std::string ReadClipboard(const std::string& args)
{
    return testsupport::ReadClipboard(args, shelltest::PumpUntil);
}

// The width and height of a PNG from its header.
std::pair<int, int> PngSize(const std::string& png)
{
    // The first signature byte isn't a letter, so the comparison starts at 1. Width and height end
    // at byte 24; anything shorter or foreign gives 0 by 0, which matches no expected size.
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0)
        return {0, 0};
    auto be32 = [&](size_t at) {
        // Without the casts a signed char would spread its sign: 640 is stored as 00 00 02 80, and
        // 0x80 would turn the result negative.
        return (static_cast<uint8_t>(png[at]) << 24) | (static_cast<uint8_t>(png[at + 1]) << 16) |
               (static_cast<uint8_t>(png[at + 2]) << 8) | static_cast<uint8_t>(png[at + 3]);
    };
    return {be32(16), be32(20)};
}

} // namespace

TEST(GraphClipboard, ThePictureIsOfferedAsSvgAndAsPng)
{
    CMetaFileDC meta;
    ASSERT_EQ(meta.Create(1600, 800), 1);
    RECT r{100, 100, 1500, 700};
    CBrush brush(0x0000FF);
    meta.FillRect(r, &brush);
    POINT triangle[] = {{200, 200}, {400, 200}, {300, 400}};
    CBrush green(0x00FF00);
    meta.SelectObject(&green);
    meta.Polygon(triangle, 3);
    meta.MoveTo(0, 750);
    meta.LineTo(1600, 750);
    meta.SetBkMode(OPAQUE);
    meta.TextOut(120, 720, "周波数 Hz");
    auto picture = meta.Close();
    ASSERT_TRUE(picture);
    ASSERT_TRUE(CopyPictureToClipboard(*picture));
    const std::string targets = ReadClipboard("-t TARGETS");
    EXPECT_NE(targets.find("image/svg+xml"), std::string::npos) << targets;
    EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
    const std::string svg = ReadClipboard("-t image/svg+xml");
    EXPECT_NE(svg.find("<svg"), std::string::npos) << svg.substr(0, 200);
    // 1600 units are 160 mm, and 160 / 25.4 * 72 gives 453.54 points.
    EXPECT_NE(svg.find("width=\"453.5"), std::string::npos);   // 160 mm
    // Recorded as vectors: fills and lines as paths, the text as glyph outlines; no pixels.
    EXPECT_EQ(svg.find("<image"), std::string::npos) << svg.substr(0, 2000);
    EXPECT_NE(svg.find("<path"), std::string::npos);
    EXPECT_NE(svg.find("glyph"), std::string::npos);
    // The PNG has one pixel for each unit of the recording.
    EXPECT_EQ(PngSize(ReadClipboard("-t image/png")), std::make_pair(1600, 800));
}

TEST(GraphClipboard, TheBitmapHasTheWindowsSize)
{
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 360);
    ASSERT_TRUE(CopyBitmapToClipboard(window));
    // Released before the clipboard is read, so the copy must not depend on the caller keeping its
    // surface.
    cairo_surface_destroy(window);
    const std::string targets = ReadClipboard("-t TARGETS");
    EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
    EXPECT_EQ(targets.find("image/svg+xml"), std::string::npos);
    EXPECT_EQ(PngSize(ReadClipboard("-t image/png")), std::make_pair(640, 360));
    EXPECT_FALSE(CopyBitmapToClipboard(nullptr));
}

