// The window picture on a real window: a drawing thread fills it under the drawing lock and asks
// for repaints without ever waiting for the user-interface thread; the paint handler shows it.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "platform/gdi/CWindowPicture.h"
#include "support/EventPump.h"
#include <wx/app.h>
#include <wx/evtloop.h>

namespace {

const auto Pump = testsupport::RunGuiLoopUntil;
const auto PumpFor = testsupport::RunGuiLoopFor;

} // namespace

TEST(WindowPictureGui, TheDrawingThreadNeverWaitsAndThePaintHandlerShowsTheLastPicture)
{
    std::recursive_mutex lock;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "picture", wxPoint(20, 20), wxSize(320, 200));
    auto* view = new wxWindow(frame, wxID_ANY);
    std::atomic<int> requests{0}, paints{0};
    CWindowPicture picture([view, &requests] {
        ++requests;
        view->CallAfter([view] { view->Refresh(false); });
    });
    view->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        wxPaintDC dc(view);
        picture.Paint(dc, lock);
        ++paints;
    });
    frame->Show();
    PumpFor(200);
    wxSize size = view->GetClientSize();
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        picture.Resize(size.x, size.y, 0x808040);
    }

    // Fifty pictures from another thread while this thread does not pump: the drawer must not wait.
    const COLORREF last = 0x3060C0;
    auto start = std::chrono::steady_clock::now();
    std::thread drawer([&] {
        for (int i = 0; i < 50; ++i) {
            std::lock_guard<std::recursive_mutex> hold(lock);
            CDC* dc = picture.GetDC();
            dc->FillSolidRect(0, 0, size.x, size.y, i == 49 ? last : platform::RGB(i * 5, 0, 0));
            dc->Flush();
        }
    });
    drawer.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(requests.load(), 1);   // one repaint asked for until it is painted

    ASSERT_TRUE(Pump([&] { return paints.load() > 0 && !picture.RefreshPending(); }, 5000));
    PumpFor(100);

    // What the screen shows in the middle of the view is the last picture.
    wxScreenDC screen;
    wxPoint at = view->ClientToScreen(wxPoint(size.x / 2, size.y / 2));
    wxBitmap grab(4, 4);
    {
        wxMemoryDC memory(grab);
        memory.Blit(0, 0, 4, 4, &screen, at.x, at.y);
    }
    wxImage image = grab.ConvertToImage();
    EXPECT_EQ(image.GetRed(1, 1), platform::GetRValue(last));
    EXPECT_EQ(image.GetGreen(1, 1), platform::GetGValue(last));
    EXPECT_EQ(image.GetBlue(1, 1), platform::GetBValue(last));
    frame->Destroy();
    PumpFor(50);
}
