// The view's range files of the split and their normalisation: the view's names for the routines
// of RangeFile.h, over the current file's format and the view's normalise choice.
#include "app/view/CPexamonView.h"
#include "display/RangeFile.h"

std::string CPexamonView::GetSplitBaseName(const std::string& path) const
{
    return ::GetSplitBaseName(path);
}

int CPexamonView::WriteRangeFile(const WaveSource& source, const std::string& target, int64_t first, int64_t end,
                                 int64_t total, JobProgress* progress) const
{
    return ::WriteRangeFile(source, target, first, end, total, NormalizeFlg, progress);
}

void CPexamonView::FindPeakLevel(const uint8_t* block, int bytes, float peak[2], float trough[2]) const
{
    ::FindPeakLevel(CurrentSource().format, block, bytes, peak, trough);
}

void CPexamonView::ScaleBlock(uint8_t* block, int bytes, float peak[2]) const
{
    ::ScaleBlock(CurrentSource().format, block, bytes, peak);
}
