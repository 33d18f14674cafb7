#pragma once
#include "platform/gdi/CDC.h"

// Moves the pen position to (x1, y1) and draws to (x2, y2) with the selected pen; returns what
// the line call returned.
int DrawLine(CDC* dc, int x1, int y1, int x2, int y2);
