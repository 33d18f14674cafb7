#pragma once
// The document and its view without a window system: the view's graph draws on the view's window
// picture as it would on screen. The document goes with its last view, as the framework has it.
#include <string>

#include "app/view/CPexamonView.h"
#include "platform/profile/Profile.h"
#include "app/document/CPexamonDoc.h"
#include "support/TempDir.h"

namespace testsupport {

struct LiveScene {
    explicit LiveScene(int width = 640, int height = 320)
    {
        platform::Profile::Instance().SetFile(dir.File("profile.ini"));
        doc = new CPexamonDoc;
        view = new CPexamonView;
        view->SetDocument(doc);
        view->OnInitialUpdate();
        view->AttachSurfaces();
        view->OnSize(width, height);
    }
    ~LiveScene()
    {
        view->m_graph.StopDrawThread();
        CWaveWnd& w = doc->m_Wave;
        w.m_Recording = w.m_Monitoring = w.m_Playing = w.m_Looping = w.m_PlayPressed = w.m_Paused = 0;
        doc->Modify(false);
        delete view;
    }
    LiveScene(const LiveScene&) = delete;
    LiveScene& operator=(const LiveScene&) = delete;

    CWaveWnd& Engine() { return doc->m_Wave; }
    CDraw3DWave& Graph() { return view->m_graph; }

    TempDir dir;
    CPexamonDoc* doc = nullptr;
    CPexamonView* view = nullptr;
};

} // namespace testsupport
