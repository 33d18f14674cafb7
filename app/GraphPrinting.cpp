/*
 * Prints or previews the graph from one set of print settings, made at first use and shared by
 * both. A successful job copies its settings back, so the next job or preview starts from them,
 * while a cancelled or failed one changes nothing.
 */
#include "app/GraphPrinting.h"

#include <wx/print.h>

wxPrintDialogData& GraphPrintData()
{
    static wxPrintDialogData data;
    return data;
}

bool PrintGraph(wxWindow* parent, const CGraphPrintout::Drawer& drawer, const MarginRect& marginTwips, bool prompt)
{
    wxPrinter printer(&GraphPrintData());
    CGraphPrintout printout(drawer, marginTwips);
    const bool printed = printer.Print(parent, &printout, prompt);
    if (printed)
        GraphPrintData() = printer.GetPrintDialogData();
    return printed;
}

bool PreviewGraph(wxWindow* parent, const CGraphPrintout::Drawer& drawer, const MarginRect& marginTwips)
{
    // The preview owns both printouts: one to show, one to print from the preview's button.
    auto* preview = new wxPrintPreview(new CGraphPrintout(drawer, marginTwips), new CGraphPrintout(drawer, marginTwips),
                                       &GraphPrintData());
    if (!preview->IsOk()) {
        // Deleting the preview frees both printouts with it.
        delete preview;
        return false;
    }
    // From here the frame owns the preview and deletes it when it closes.
    auto* frame = new wxPreviewFrame(preview, parent, "Pexamon");
    frame->Initialize();
    frame->Show();
    return true;
}
