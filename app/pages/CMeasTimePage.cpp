#include "app/pages/CMeasTimePage.h"

#include "app/frame/CMainFrame.h"
#include "app/CPexamonApp.h"

void CMeasTimePage::OnInitDialog()
{
    // Outside the program (tests, tools) the speed the sheet was given stands.
    if (auto* app = dynamic_cast<CPexamonApp*>(wxTheApp))
        if (CMainFrame* frame = app->MainFrame())
            m_FFTSpeed = frame->FFTSpeed();
    MeasTimePageCore::OnInitDialog();
}
