/*
 * Draws a line as a MoveTo followed by a LineTo.
 */
#include "sound/DrawLine.h"

int DrawLine(CDC* dc, int x1, int y1, int x2, int y2)
{
    dc->MoveTo(x1, y1);
    return dc->LineTo(x2, y2);
}
