// Stored doubles that are no finite number, as a hand-edited or damaged settings file may hold
// them: the program starts on its defaults, draws its spectrum and opens its settings.
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "AppGui.h"
#include "app/CommandIds.h"
#include "app/document/CPexamonDoc.h"
#include "app/pages/CPexmonSheet.h"
#include "app/view/CPexamonView.h"
#include "platform/profile/Profile.h"
#include "sound/Levels.h"
#include "support/MessageCapture.h"
#include "support/WhenShown.h"

using apptest::Pump;

TEST(StoredDoubles, ADbReferenceThatIsNoNumberGivesTheDefaultToTheSpectrumAndTheSheet)
{
    for (const char* text : {"nan", "inf", "-inf"}) {
        SCOPED_TRACE(text);
        apptest::Session session;
        const std::string file = session.Dir().File("tone.wav");
        ASSERT_EQ(std::system(("sox -D -q -n -r 44100 -c 2 -b 16 " + file + " synth 1 sine 1000 vol 0.5").c_str()), 0);
        platform::Profile& p = platform::Profile::Instance();
        p.SetKey(CPexamonApp::kProfileKey);
        p.WriteString("Param", "DBConst4", text);
        p.WriteInt("Parameter", "FFTFlg", 1);
        testsupport::MessageCapture messages;
        ASSERT_TRUE(session.Start(file));
        Pump(200);
        EXPECT_EQ(DbReference.load(), 1.0);

        // The spectrum of the tone: finite levels, the tone's bin far above the rest.
        CDraw3DWave& g = CPexamonApp::m_pView->m_graph;
        ASSERT_TRUE(g.Analysed);
        int finite = 0;
        float highest = -1e30f;
        for (int i = g.IndexStart[0]; i <= g.IndexEnd[0]; ++i) {
            finite += std::isfinite(g.ChannelBuf1[i]);
            highest = std::max(highest, g.ChannelBuf1[i]);
        }
        EXPECT_EQ(finite, g.IndexEnd[0] - g.IndexStart[0] + 1);
        EXPECT_GT(highest, 0.0f) << "a tone at half of full scale";

        // The sheet opens at once on the reference it holds.
        std::string shown;
        testsupport::WhenShown<CPexmonSheet> sheet([&](CPexmonSheet& s) {
            if (wxTextCtrl* edit = XRCCTRL(s, "IDC_DB_CONST", wxTextCtrl))
                shown = edit->GetValue().utf8_string();
            s.EndModal(wxID_CANCEL);
        });
        wxCommandEvent e(wxEVT_MENU, ID_SETTINGS);
        CPexamonApp::m_pDoc->ProcessEvent(e);
        EXPECT_EQ(sheet.shown, 1);
        EXPECT_EQ(std::atof(shown.c_str()), 1.0) << shown;
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    }
}
