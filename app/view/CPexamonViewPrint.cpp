// Printing, print preview and page setup of the view. A page is drawn as the file display draws
// the window, into the page less the margins; while sound runs it is the last analysed block,
// since the picture on the window belongs to the display-refresh thread then.
#include <mutex>

#include <wx/app.h>
#include <wx/event.h>

#include "app/view/CPexamonView.h"
#include "display/GraphOutput.h"
#include "platform/ui/MessageBox.h"
#include "app/dialogs/CMarginDlg.h"
#include "app/CPexamonApp.h"
#include "app/GraphPrinting.h"
#include "app/document/CPexamonDoc.h"

namespace {

// The three-dimensional spectrum and the chart keep no history but the window's picture, so
// their page can only be drawn from the file.
const char kCannotPrintLive[] =
    "録音、モニター、再生の間は3次元スペクトルと時間-周波数チャートを印刷できません。\n"
    "停止してから印刷してください。";

MarginRect AppMargins()
{
    MarginRect m{CPexamonApp::kDefaultMargin, CPexamonApp::kDefaultMargin, CPexamonApp::kDefaultMargin,
                 CPexamonApp::kDefaultMargin};
    if (CPexamonApp* app = CPexamonApp::Get()) {
        const platform::RECT& r = app->m_rcMargin;
        m = MarginRect{r.left, r.top, r.right, r.bottom};
    }
    return m;
}

wxWindow* MainWindow()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

} // namespace

int CPexamonView::OnPrint(CDC* dc, const GraphRectangle& rect)
{
    if (!dc)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    if (SoundRuns()) {
        if (DisplayMode == 3 || DisplayMode == 4)
            return 0;
        // The window's rectangle stays the live drawing's: only this page is drawn at its size.
        return DrawGraphOn(m_graph, dc, rect);
    }
    const RECT client = m_rcClient;
    m_rcPrintPage = RECT{rect.left, rect.top, rect.right, rect.bottom};
    OnDraw(dc);
    m_rcPrintPage = RECT{0, 0, 0, 0};
    m_rcClient = client;
    return 1;
}

namespace {

// The page was drawn with the page's geometry; the window gets its own back.
struct RedrawAfterPrinting {
    CPexamonView& view;
    ~RedrawAfterPrinting()
    {
        if (!view.SoundRuns())
            view.Invalidate();
    }
};

} // namespace

bool CPexamonView::OnPreparePrinting()
{
    if (!SoundRuns() || (DisplayMode != 3 && DisplayMode != 4))
        return true;
    platform::ShowMessage(kCannotPrintLive, std::string(), platform::MB_OK | platform::MB_ICONINFORMATION);
    return false;
}

void CPexamonView::OnFilePrint(wxCommandEvent&)
{
    if (Busy())
        return;
    RedrawAfterPrinting redraw{*this};
    PrintGraph(MainWindow(), [this](CDC* dc, const GraphRectangle& r) { return OnPrint(dc, r); }, AppMargins(), true);
}

void CPexamonView::OnFilePrintDirect(wxCommandEvent&)
{
    if (!OnPreparePrinting())
        return;
    RedrawAfterPrinting redraw{*this};
    PrintGraph(MainWindow(), [this](CDC* dc, const GraphRectangle& r) { return OnPrint(dc, r); }, AppMargins(), false);
}

void CPexamonView::OnFilePrintPreview(wxCommandEvent&)
{
    if (Busy())
        return;
    PreviewGraph(MainWindow(),
                 [this](CDC* dc, const GraphRectangle& r) {
                     RedrawAfterPrinting redraw{*this};
                     return OnPrint(dc, r);
                 },
                 AppMargins());
}

void CPexamonView::OnFilePageSetup(wxCommandEvent&)
{
    CPexamonApp* app = CPexamonApp::Get();
    if (!app)
        return;
    MarginRect margins = AppMargins();
    if (!EditPrintMargins(margins))
        return;
    app->m_rcMargin = platform::RECT{margins.left, margins.top, margins.right, margins.bottom};
    app->SaveMargins();
}
