/*
 * Builds pango layouts from a font and UTF-8 text, either kept in a per-thread cache or made fresh
 * for a given cairo context. Both ways go through Configure, so cached and fresh layouts get the
 * same font, language, underline and strikeout. Cached layouts share one context, whose font
 * options and resolution are set before the first layout is made from it; a fresh layout takes
 * those from the caller's cairo context. The cache is thread_local, so it needs no lock.
 */
#include "platform/gdi/TextLayouts.h"

#include <unordered_map>

#include <pango/pangocairo.h>

#include "platform/gdi/CFont.h"

namespace platform {
namespace {

constexpr size_t kMaxCachedLayouts = 1024;

void Configure(PangoLayout* layout, const CFont& font, const std::string& utf8)
{
    pango_layout_set_font_description(layout, font.Description());
    // New attributes cover the whole text by default, so no ranges are set. The list owns what is
    // inserted into it.
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_language_new(font.Language()));
    if (font.LogFont().lfUnderline)
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.LogFont().lfStrikeOut)
        pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    // The layout holds its own reference to the list, so ours can go at once.
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
}

struct Cache {
    PangoContext* context = nullptr;
    std::unordered_map<std::string, PangoLayout*> layouts;

    ~Cache()
    {
        Clear();
        if (context)
            g_object_unref(context);
    }
    void Clear()
    {
        for (auto& [key, layout] : layouts)
            g_object_unref(layout);
        layouts.clear();
    }
};

Cache& ThreadCache()
{
    thread_local Cache cache;
    if (!cache.context) {
        cache.context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(cache.context, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(cache.context, 96);
    }
    return cache;
}

} // namespace

void TextLayouts::StartReadingFonts()
{
    // The first font map of the thread starts the reading; the window's toolkit uses the same one.
    pango_cairo_font_map_get_default();
}

PangoContext* TextLayouts::Context() { return ThreadCache().context; }

PangoLayout* TextLayouts::Get(const CFont& font, const std::string& utf8)
{
    Cache& cache = ThreadCache();
    std::string key = font.Key();
    // The separator keeps font and text apart: without it, key "ab" with text "c" and key "a" with
    // text "bc" would share an entry.
    key.push_back('\x1F');
    key += utf8;
    auto it = cache.layouts.find(key);
    if (it != cache.layouts.end())
        return it->second;
    // A full cache is emptied whole: with 1024 layouts held, the next new pair releases them all
    // and becomes the only entry.
    if (cache.layouts.size() >= kMaxCachedLayouts)
        cache.Clear();
    PangoLayout* layout = pango_layout_new(cache.context);
    Configure(layout, font, utf8);
    cache.layouts.emplace(std::move(key), layout);
    return layout;
}

PangoLayout* TextLayouts::Create(void* cairoContext, const CFont& font, const std::string& utf8)
{
    PangoLayout* layout = pango_cairo_create_layout(static_cast<cairo_t*>(cairoContext));
    Configure(layout, font, utf8);
    return layout;
}

} // namespace platform
