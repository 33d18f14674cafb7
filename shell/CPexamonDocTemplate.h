#pragma once
// The program's one document template: "ｳｪｰﾌﾞﾌｧｲﾙ (*.wav)", extension ".wav", type
// "Pexamon.Document". It makes the program's own document and view classes directly.
#include <wx/docview.h>

class CPexamonDocTemplate : public wxDocTemplate {
public:
    explicit CPexamonDocTemplate(wxDocManager* manager);

    wxDocument* DoCreateDocument() override;
    wxView* DoCreateView() override;
};
