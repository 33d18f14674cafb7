// The draw entry of every block: record the request, analyse the block, paint it.
#include "display/CDraw3DWave.h"
#include "display/GraphViewHost.h"
#include "sound/DocumentSound.h"

int CDrawWave::Draw(CDC* dc, GraphViewHost* view, const GraphRectangle& client, const WAVEFORMATEX& format,
                    const uint8_t* data, int length, int fromFile)
{
    ++BlockCount;
    ++ChartBlockCount;
    // The graph object is always the most-derived layer, held by the view.
    DrawRequest.owner = static_cast<CDraw3DWave*>(this);
    DrawRequest.view = view;
    DrawRequest.client = client;
    DrawRequest.format = format;
    DrawRequest.data = data;
    DrawRequest.length = length;
    DrawRequest.dc = dc;
    DrawRequest.fromFile = fromFile;
    Render();
    return 1;
}

int CDrawWave::Render()
{
    const DrawRequestRecord& r = DrawRequest;
    if (!r.owner || !r.view)
        return 0;
    // The view's document as a plain record: the graph needs nothing of the view's or the
    // document's own classes.
    Document = r.view->ShownSound();
    // A picture for the screen needs the view's window: a view being closed draws nothing.
    if (!r.dc && !WindowDC)
        return 0;
    FromFile = r.fromFile;
    GraphRect = r.client;
    SetWaveFormat(r.format);
    // The block is analysed for the channels it is shown with, not those of the block before
    // (a mono block leaves channel 2 hidden).
    ChooseShownChannels();
    if (!r.owner->Analyze(r.data, r.length))
        RaiseStopRequest();
    Analysed = 1;
    return PaintBlock();
}

void CDrawWave::RaiseStopRequest()
{
    // The main frame's timer sees it and stops the recording on the user-interface thread.
    if (Document)
        Document->m_Wave.m_StopRequest = 1;
}

int64_t CDrawWave::PlayPosition() const
{
    return Document ? Document->m_Wave.m_Position.load() : 0;
}
