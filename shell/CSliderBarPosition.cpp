/*
 * Gives CSliderBar a MovePosition that ignores its code and does nothing.
 */
#include "shell/CSliderBar.h"

void CSliderBar::MovePosition(int /*code*/)
{
}
