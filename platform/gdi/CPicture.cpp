/*
 * Replays a recorded surface scaled to the size asked for. The SVG output runs the same replay
 * onto an SVG surface, which is gathered whole in a string before a file receives it.
 */
#include "platform/gdi/CPicture.h"

#include <fstream>

#include <cairo-svg.h>

namespace platform {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

CPicture::CPicture(cairo_surface_t* recording, int extentX, int extentY)
    : m_recording(recording), m_extentX(extentX), m_extentY(extentY)
{
}

CPicture::~CPicture() { cairo_surface_destroy(m_recording); }

void CPicture::Play(cairo_t* cr, double width, double height) const
{
    cairo_save(cr);
    // An extent of 200 played over a width of 100 scales by 0.5; an extent of zero or less counts
    // as 1, which avoids dividing by zero.
    cairo_scale(cr, width / (m_extentX > 0 ? m_extentX : 1), height / (m_extentY > 0 ? m_extentY : 1));
    cairo_set_source_surface(cr, m_recording, 0, 0);
    cairo_rectangle(cr, 0, 0, m_extentX, m_extentY);
    cairo_fill(cr);
    cairo_restore(cr);
}

std::string CPicture::ToSvg(double widthMm, double heightMm) const
{
    std::string out;
    // SVG surfaces are sized in points: 25.4 mm gives 72.
    double w = widthMm * kPointsPerMm, h = heightMm * kPointsPerMm;
    cairo_surface_t* svg = cairo_svg_surface_create_for_stream(AppendToString, &out, w, h);
    cairo_t* cr = cairo_create(svg);
    Play(cr, w, h);
    cairo_destroy(cr);
    // Finishing sends what is left of the document to AppendToString, so out is complete only
    // after this.
    cairo_surface_finish(svg);
    cairo_surface_destroy(svg);
    return out;
}

bool CPicture::WriteSvg(const std::string& path, double widthMm, double heightMm) const
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f)
        return false;
    std::string svg = ToSvg(widthMm, heightMm);
    f.write(svg.data(), static_cast<std::streamsize>(svg.size()));
    return static_cast<bool>(f);
}

} // namespace platform
