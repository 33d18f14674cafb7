#pragma once
// The two clipboard copies of the graph. The bitmap copy is the window's pixels as an image; the
// picture copy is the graph drawn afresh at its fixed size, offered as SVG (image/svg+xml) and,
// for programs that take no SVG, as a PNG of the same drawing. False (and the clipboard left as
// it was) when the clipboard cannot be opened or the copy cannot be made.
#include <cairo.h>

#include "platform/gdi/CPicture.h"

bool CopyBitmapToClipboard(cairo_surface_t* pixels);
bool CopyPictureToClipboard(const CPicture& picture);

constexpr const char* kSvgMimeType = "image/svg+xml";
