// What the graph object asks of the document it draws for.
#include "display/CDrawWave.h"

bool CDrawWave::GetWavePath(std::string& path) const
{
    std::string p;
    if (!DocumentWavePath || !DocumentWavePath(Document, p) || p.empty())
        return false;
    path = p;
    return true;
}

int64_t CDrawWave::DataFrames() const
{
    return DocumentDataFrames ? DocumentDataFrames(Document) : 0;
}

bool CDrawWave::SoundLoaded() const
{
    std::string path;
    return GetWavePath(path);
}
