// The split's default base name; the pieces themselves and their normalisation are written by
// the routines of RangeFile.h, below the view.
#include "app/view/CPexamonView.h"
#include "display/RangeFile.h"

std::string CPexamonView::GetSplitBaseName(const std::string& path) const
{
    return ::GetSplitBaseName(path);
}
