// One tick of the display-refresh thread: the newest analysis window, out of the capture ring
// while capturing or out of the play file while playing, goes to the view once.
#include <algorithm>
#include <cstring>

#include "app/view/CPexamonView.h"
#include "app/CPexamonApp.h"
#include "app/document/CPexamonDoc.h"
#include "sound/SampleConversion.h"

CPexamonDoc* CPexamonApp::m_pDoc = nullptr;
CPexamonView* CPexamonApp::m_pView = nullptr;
// The position of the last window shown, used only to skip a tick that would show the same one
// again. Its meaning follows the branch that set it: a ring offset, the count of bytes missing
// before the ring's start, or a play-file offset.
int64_t CPexamonApp::m_nShownBlock = 0;

// Fills the bytes from 'from' up to but not including 'to'. An empty or reversed range writes
// nothing, so callers need not test for one.
void CPexamonApp::FillSilence(uint8_t* buffer, int64_t from, int64_t to)
{
    if (from >= to || !m_pDoc)
        return;
    // 8-bit samples are unsigned: their silence is the middle value.
    const uint8_t silence = m_pDoc->m_Wave.m_WaveFormat.wBitsPerSample == 8 ? 0x80 : 0x00;
    std::memset(buffer + from, silence, static_cast<size_t>(to - from));
}

int CPexamonApp::UpdateDisplay()
{
    CPexamonView* view = m_pView;
    CPexamonDoc* doc = m_pDoc;
    if (!view || !doc)
        return 1;
    CWaveWnd& w = doc->m_Wave;
    uint8_t* buffer = w.m_DisplayBuffer.get();
    int windowBytes = 0;
    int64_t blockPosition = 0;
    {
        // The lock covers both the state and the copying, so positions and samples belong to the
        // same moment. It is released before the drawing lock is taken.
        std::lock_guard<std::mutex> lock(w.DisplayReadLock());
        if (!w.m_Monitoring && !w.m_Recording && !w.m_Playing)
            return 1;
        // The clamp keeps every copy below inside the display buffer, since each branch fills at
        // most this many bytes.
        windowBytes = std::clamp(w.m_WindowBytes.load(), 0, CWaveWnd::kDisplayBufferBytes);
        if (windowBytes == 0)
            return 1;
        const int64_t W = windowBytes;
        if (w.m_Monitoring || w.m_Recording) {
            const int64_t F = w.m_RingWritePos;
            // The whole window lies behind the write position, so one read is enough: with F =
            // 10000 and W = 4096 it starts at 5904, put on a block boundary.
            if (W < F) {
                const int64_t S = AlignToBlock(w.m_WaveFormat, F - W);
                if (S == m_nShownBlock)
                    return 1;
                m_nShownBlock = S;
                w.m_Ring.Read(static_cast<int32_t>(S), buffer, static_cast<int32_t>(W));
            } else {
                // The window reaches back past the ring's start by D bytes: with W = 4096 and F =
                // 1000, D is 3096. Those older bytes come from the ring's end if it has wrapped
                // and are silence otherwise; the newest 1000 then follow at buffer + 3096.
                const int64_t D = W - F;
                if (D == m_nShownBlock)
                    return 1;
                m_nShownBlock = D;
                if (w.m_Wrapped) {
                    const int64_t end = w.m_Ring.GetLength();
                    const int64_t from = std::max<int64_t>(end - D, 0);
                    const int32_t got = w.m_Ring.Read(static_cast<int32_t>(from), buffer, static_cast<int32_t>(D));
                    // A short read is filled up with silence, and a negative result counts as
                    // nothing read.
                    FillSilence(buffer, std::max(got, 0), D);
                } else {
                    FillSilence(buffer, 0, D);
                }
                w.m_Ring.Read(0, buffer + D, static_cast<int32_t>(F));
            }
            blockPosition = w.m_CapturedBytes;
        } else {
            const int64_t K = w.m_BufferCount, B = w.m_BufferBytes;
            const int64_t offset = w.m_DataOffset, length = w.m_DataLength;
            // The device still holds K buffers that are queued but not heard.
            const int64_t heard = w.m_Position - K * B;
            int64_t S = offset + AlignToBlock(w.m_WaveFormat, heard);
            // Until more than the queued K * B bytes have been passed on, 'heard' is negative; the
            // display then waits at the first sample.
            if (S < offset)
                S = offset;
            if (S == m_nShownBlock)
                return 1;
            m_nShownBlock = S;
            blockPosition = S - offset;
            if (w.m_DisplayFile.Seek(S) == S)
                w.m_DisplayFile.Read(buffer, static_cast<size_t>(W));
            // The part of the window past the end of the data becomes silence, whatever the read
            // put there. With length 10000, a start 8000 into the data and W = 4096, beyond is
            // 2096, so bytes 2000 to 4096 are filled; once beyond reaches W, the whole window is.
            const int64_t beyond = (S - offset) + W - length;
            if (beyond > 0)
                FillSilence(buffer, beyond < W ? W - beyond : 0, W);
        }
    }
    // The position and the drawing that uses it stay together under the drawing lock.
    std::lock_guard<std::recursive_mutex> hold(m_csDraw);
    view->m_graph.BlockPosition = blockPosition;
    view->DrawLiveBlock(nullptr, windowBytes, buffer);
    return 1;
}
