/*
 * Ties the *.wav filter to the program's document and view classes, and gives each document it
 * makes a pointer to the template's own frame host before handing it out.
 */
#include "app/CPexamonDocTemplate.h"

#include "app/view/CPexamonView.h"
#include "app/document/CPexamonDoc.h"

CPexamonDocTemplate::CPexamonDocTemplate(wxDocManager* manager)
    : wxDocTemplate(manager, wxString::FromUTF8("ｳｪｰﾌﾞﾌｧｲﾙ (*.wav)"), "*.wav", wxEmptyString, "wav",
                    "Pexamon.Document", "Pexamon Document", CLASSINFO(CPexamonDoc), CLASSINFO(CPexamonView))
{
}

wxDocument* CPexamonDocTemplate::DoCreateDocument()
{
    auto* doc = new CPexamonDoc;
    doc->SetFrameHost(&m_frame);
    return doc;
}

wxView* CPexamonDocTemplate::DoCreateView()
{
    return new CPexamonView;
}
