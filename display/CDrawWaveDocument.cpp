// What the graph object asks of the document it draws for.
#include "display/CDrawWave.h"

bool CDrawWave::SoundLoaded() const
{
    return Document != nullptr;
}
