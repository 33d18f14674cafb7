#include "app/CPexamonDocManager.h"

#include "app/view/CPexamonView.h"
#include "app/CommandIds.h"
#include "app/CPexamonApp.h"
#include "app/CPexamonDocTemplate.h"
#include "app/RecentFileHistory.h"
#include "app/document/CPexamonDoc.h"

#include <wx/filename.h>

CPexamonDocManager::CPexamonDocManager()
    : wxDocManager(0, false)
{
    // Not from the base's constructor: there its virtual calls would not reach this class's
    // file history.
    Initialize();
    SetMaxDocsOpen(1);
}

void CPexamonDocManager::AddPexamonTemplate()
{
    new CPexamonDocTemplate(this);
}

wxFileHistory* CPexamonDocManager::OnCreateFileHistory()
{
    return new RecentFileHistory(CPexamonApp::kRecentFiles, ID_FILE_MRU_FILE1);
}

wxString CPexamonDocManager::MakeNewDocumentName()
{
    return wxString::FromUTF8("無題");
}

wxDocument* CPexamonDocManager::TheDocument()
{
    const wxList& docs = GetDocuments();
    return docs.empty() ? nullptr : static_cast<wxDocument*>(docs.GetFirst()->GetData());
}

wxDocument* CPexamonDocManager::CreateDocument(const wxString& given, long flags)
{
    // A file is known by its whole path from here on: a name given relative to the folder the
    // program started in still opens from the recent-file list of a later run started elsewhere.
    wxString path = given;
    if (!path.empty()) {
        wxFileName whole(path);
        if (whole.MakeAbsolute())
            path = whole.GetFullPath();
    }
    wxDocument* doc = TheDocument();
    if (!doc) {
        // The first document starts empty, with its view; a file is then opened into it, so
        // that one which cannot be opened (which has told why) leaves the empty document and
        // its window, and every file goes to the document's own reading, whatever its name.
        doc = wxDocManager::CreateDocument(wxString(), wxDOC_NEW);
        if (!doc)
            return nullptr;
        InitialUpdate(doc);
        if ((flags & wxDOC_NEW) || path.empty())
            return doc;
    }
    // A file that cannot be opened, or a question cancelled, leaves the document on the file it
    // shows, as it was: its markers, and a recording given up at the question still unsaved.
    if (!doc->OnSaveModified())
        return nullptr;
    if ((flags & wxDOC_NEW) || path.empty()) {
        if (!doc->OnNewDocument())
            return nullptr;
        doc->Modify(false);
    } else {
        if (!doc->OnOpenDocument(path))
            return nullptr;
        doc->SetFilename(path, true);
        doc->SetTitle(wxFileNameFromPath(path));
        AddFileToHistory(path);
    }
    doc->UpdateAllViews();
    InitialUpdate(doc);
    return doc;
}

void CPexamonDocManager::InitialUpdate(wxDocument* doc)
{
    // Each new or opened document starts the view's per-file state afresh (markers, hold, ranges).
    if (!doc)
        return;
    if (auto* view = wxDynamicCast(doc->GetFirstView(), CPexamonView))
        view->OnInitialUpdate();
}
