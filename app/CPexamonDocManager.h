#pragma once
// The one-document manager: a single template (document, view) whose one document lives for the
// whole run. Opening a file or starting anew reuses that document, as a single-document program
// does, instead of making a new one each time; a file that cannot be opened leaves the document
// as it was.
#include <wx/docview.h>

class CPexamonDocManager : public wxDocManager {
public:
    CPexamonDocManager();

    // Registers the template of the program's document and view.
    void AddPexamonTemplate();

    wxDocument* CreateDocument(const wxString& path, long flags = 0) override;
    wxFileHistory* OnCreateFileHistory() override;
    // The name of a document without a file, as the main window's title shows it.
    wxString MakeNewDocumentName() override;

    // The document, or null before the first one was made.
    wxDocument* TheDocument();

private:
    static void InitialUpdate(wxDocument* doc);
};
