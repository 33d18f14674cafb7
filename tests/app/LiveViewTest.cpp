// The document and the view without a window system: the view draws on its window picture.
#include <gtest/gtest.h>

#include "app/view/CPexamonView.h"
#include "platform/profile/Profile.h"
#include "app/CPexamonApp.h"
#include "app/document/CPexamonDoc.h"
#include "support/TempDir.h"

namespace {

struct Scene {
    testsupport::TempDir dir;
    CPexamonDoc* doc;
    CPexamonView* view;
    Scene()
    {
        platform::Profile::Instance().SetFile(dir.File("profile.ini"));
        doc = new CPexamonDoc;
        view = new CPexamonView;
        view->SetDocument(doc);
        view->OnInitialUpdate();
        view->AttachSurfaces();
        view->OnSize(640, 320);
    }
    ~Scene()
    {
        doc->Modify(false);
        // The document goes with its last view.
        delete view;
    }
};

} // namespace

TEST(LiveView, AnEmptyDocumentDrawsTheEmptyFrame)
{
    {
        Scene s;
        EXPECT_EQ(CPexamonApp::m_pDoc, s.doc);
        EXPECT_EQ(CPexamonApp::m_pView, s.view);
        EXPECT_EQ(s.view->m_graph.Document, s.doc);
        s.view->DrawNow();
        EXPECT_EQ(s.view->m_graph.GraphRect.right, 640);
    }
    EXPECT_EQ(CPexamonApp::m_pDoc, nullptr);
    EXPECT_EQ(CPexamonApp::m_pView, nullptr);
}
