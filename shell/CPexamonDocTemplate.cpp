/*
 * Registers the wave-file type with the document manager and supplies a document that accepts any
 * file name without reading it, and a view that draws nothing.
 */
#include "shell/CPexamonDocTemplate.h"

namespace {
// Stand-ins until the program's document and view exist.
class PendingDoc : public wxDocument {
public:
    bool OnOpenDocument(const wxString&) override { return true; }
};
class PendingView : public wxView {
public:
    void OnDraw(wxDC*) override {}
};
} // namespace

// Both class-info arguments are null, so objects come only from the two overrides below.
CPexamonDocTemplate::CPexamonDocTemplate(wxDocManager* manager)
    : wxDocTemplate(manager, wxString::FromUTF8("ｳｪｰﾌﾞﾌｧｲﾙ (*.wav)"), "*.wav", wxEmptyString, "wav",
                    "Pexamon.Document", "Pexamon Document", nullptr, nullptr)
{
}

wxDocument* CPexamonDocTemplate::DoCreateDocument()
{
    return new PendingDoc;
}

wxView* CPexamonDocTemplate::DoCreateView()
{
    return new PendingView;
}
