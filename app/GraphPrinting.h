#pragma once
// Printing and print preview of the graph through wx's GTK printing, with the application's
// printer settings kept between jobs. GTK always offers printing to a file, so there is always a
// printer to choose.
#include <wx/cmndata.h>

#include "app/CGraphPrintout.h"

class wxWindow;

// The printer, paper and copies chosen last.
wxPrintDialogData& GraphPrintData();

// Prints one page; with prompt the print dialog comes first. False when cancelled or failed.
bool PrintGraph(wxWindow* parent, const CGraphPrintout::Drawer& drawer, const MarginRect& marginTwips, bool prompt);
// Opens the preview frame of the page; false when the preview cannot be made.
bool PreviewGraph(wxWindow* parent, const CGraphPrintout::Drawer& drawer, const MarginRect& marginTwips);
