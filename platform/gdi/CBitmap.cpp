/*
 * Creates bitmaps on cairo image surfaces and recycles their pixels. DeleteObject hands a surface
 * to GiveSurface, which may park it in the shared pool, and CreateCompatibleBitmap takes a parked
 * one of equal size before making a new one. g_poolLock guards the pool.
 */
#include "platform/gdi/CBitmap.h"

#include <mutex>
#include <vector>

namespace platform {
namespace {

// A few dropped surfaces wait here for the next bitmap of their size.
constexpr size_t kPooledSurfaces = 4;

std::mutex g_poolLock;
std::vector<cairo_surface_t*>& Pool()
{
    static std::vector<cairo_surface_t*> pool;
    return pool;
}

cairo_surface_t* TakeSurface(int width, int height)
{
    {
        std::lock_guard<std::mutex> hold(g_poolLock);
        auto& pool = Pool();
        for (size_t i = 0; i < pool.size(); ++i) {
            cairo_surface_t* s = pool[i];
            if (cairo_image_surface_get_width(s) == width && cairo_image_surface_get_height(s) == height) {
                pool.erase(pool.begin() + i);
                return s;
            }
        }
    }
    return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
}

void GiveSurface(cairo_surface_t* s)
{
    // A count above 1 means that a device context still draws on the surface, so it must not be
    // given to another bitmap; this reference is just dropped.
    if (cairo_surface_get_reference_count(s) == 1 && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        std::lock_guard<std::mutex> hold(g_poolLock);
        auto& pool = Pool();
        // The oldest surface gives way, so sizes no longer asked for leave the pool.
        if (pool.size() >= kPooledSurfaces) {
            cairo_surface_destroy(pool.front());
            pool.erase(pool.begin());
        }
        pool.push_back(s);
        return;
    }
    cairo_surface_destroy(s);
}

} // namespace

CBitmap::~CBitmap() { DeleteObject(); }

void CBitmap::DeleteObject()
{
    if (m_surface)
        GiveSurface(m_surface);
    m_surface = nullptr;
}

int CBitmap::CreateCompatibleBitmap(CDC*, int width, int height)
{
    DeleteObject();
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;
    m_surface = TakeSurface(width, height);
    // Cairo reports a failed creation through the status, not through null.
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        return 0;
    }
    return 1;
}

int CBitmap::Width() const { return m_surface ? cairo_image_surface_get_width(m_surface) : 0; }
int CBitmap::Height() const { return m_surface ? cairo_image_surface_get_height(m_surface) : 0; }

CBitmap* CBitmap::Stock()
{
    // Never deleted, never pooled: it stays selected in fresh memory contexts.
    static CBitmap* one = [] {
        auto* b = new CBitmap;
        b->m_surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        return b;
    }();
    return one;
}

} // namespace platform
