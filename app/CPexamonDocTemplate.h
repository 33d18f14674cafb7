#pragma once
// The program's one document template: "ｳｪｰﾌﾞﾌｧｲﾙ (*.wav)", extension ".wav", type
// "Pexamon.Document". It makes the program's own document and view classes directly; the
// document reports to the main frame.
#include <wx/docview.h>

#include "app/frame/MainFrameHost.h"

class CPexamonDocTemplate : public wxDocTemplate {
public:
    explicit CPexamonDocTemplate(wxDocManager* manager);

    wxDocument* DoCreateDocument() override;
    wxView* DoCreateView() override;

private:
    MainFrameHost m_frame;
};
