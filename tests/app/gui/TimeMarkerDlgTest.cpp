/*
 * Works the time marker dialog through its controls, over a graph with markers in two channels.
 * Command events made by hand switch the unit, delete a marker and cancel, and the lists, SecFlg
 * and the host's counters show the effect. Each step starts from the state the one before it left.
 */
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>

#include "../MarkerHost.h"
#include "PagesGui.h"
#include "platform/profile/Profile.h"
#include "app/dialogs/CTimeMarkerDlg.h"

using namespace pagestest;

TEST(TimeMarkerDlg, ListsDeletesSwitchesTheUnitAndCloses)
{
    platform::Profile::Instance().SetFile("");
    CDraw3DWave graph;
    graph.DataFormat.nSamplesPerSec = 48000;
    graph.SecFlg = 1;
    MarkerHost host(graph);
    host.SetMarkers(0, {48000, 96000, 120000});
    host.SetMarkers(1, {24000, 240000});
    auto* dlg = new CTimeMarkerDlg(nullptr, &host);
    dlg->Show();
    Pump(300);
    auto* ch1 = dynamic_cast<wxListBox*>(dlg->FindWindow("IDC_CH1_LIST"));
    auto* ch2 = dynamic_cast<wxListBox*>(dlg->FindWindow("IDC_CH2_LIST"));
    auto* unit = dynamic_cast<wxChoice*>(dlg->FindWindow("IDC_UNIT"));
    ASSERT_TRUE(ch1 && ch2 && unit);
    EXPECT_EQ(ch1->GetCount(), 3u);
    // At 48000 samples a second, 24000 is 0.500 s and 240000 is 5.000 s; the last column is the
    // gap between them, 4.500.
    EXPECT_EQ(ch2->GetString(0).utf8_string(), " 0   0.500   5.000   4.500");
    EXPECT_EQ(unit->GetStringSelection(), "sec");
    Screenshot("time-marker-sec");

    // SetSelection sends no event in wx, so the test must send the choice's command itself, with
    // the selection in it.
    auto click = [](wxWindow* w, wxEventType type) {
        wxCommandEvent e(type, w->GetId());
        e.SetEventObject(w);
        if (auto* choice = dynamic_cast<wxChoice*>(w))
            e.SetInt(choice->GetSelection());
        w->GetEventHandler()->ProcessEvent(e);
    };
    unit->SetSelection(0);
    click(unit, wxEVT_CHOICE);
    EXPECT_EQ(graph.SecFlg, 0);
    // 120000 / 48000 is 2.5 s, shown as 2500.0; the last marker has no next one to measure to.
    EXPECT_EQ(ch1->GetString(2).utf8_string(), " 2   2500.0");
    Screenshot("time-marker-msec");

    ch2->SetSelection(1);
    click(dlg->FindWindow("IDC_CH2_DELETE"), wxEVT_BUTTON);
    EXPECT_EQ(ch2->GetCount(), 1u);
    EXPECT_EQ(host.redraws, 2);

    click(dlg->FindWindow(wxID_CANCEL), wxEVT_BUTTON);
    Pump(100);
    EXPECT_EQ(host.closes, 1);
}
