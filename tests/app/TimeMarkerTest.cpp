/*
 * Drives the marker list dialog's core without a window: TableControls stands in for its controls
 * and MarkerHost for the program around it. Each test sets a list row or a graph field by hand,
 * calls the handler a user action would reach, then reads back the rows, the graph and the host's
 * counters. Channel 0 starts with three markers and channel 1 with none.
 */
#include <gtest/gtest.h>

#include "MarkerHost.h"
#include "TableControls.h"
#include "app/dialogs/TimeMarkerCore.h"
#include "support/SharedGraphSuite.h"

namespace {

class TimeMarkerTest : public testsupport::SharedGraphSuite {
protected:
    void SetUp() override
    {
        graph->DataFormat.nSamplesPerSec = 44100;
        graph->SecFlg = 1;
        graph->SelIndex[0] = graph->SelIndex[1] = 0;
        host.SetMarkers(0, {44100, 88200, 110250});   // 1 s, 2 s, 2.5 s
        host.SetMarkers(1, {});
        // Host and controls are attached before OnInitDialog, which fills the lists through them.
        core.SetHost(&host);
        core.AttachControls(&t);
        core.OnInitDialog();
    }
    std::vector<std::string> Rows(int c) { return t.c[TimeMarkerCore::kListIds[c]].items; }
    int Selected(int c) { return t.c[TimeMarkerCore::kListIds[c]].selection; }

    MarkerHost host{*graph};
    TableControls t;
    TimeMarkerCore core;
};

} // namespace

TEST_F(TimeMarkerTest, ListsEveryStretchInTheChosenUnit)
{
    // A row shows its marker, the next marker and the gap: 88200 / 44100 = 2.000, then 2.500, gap
    // 0.500. The last marker has no successor, so only its own time appears.
    EXPECT_EQ(Rows(0), (std::vector<std::string>{" 0   1.000   2.000   1.000", " 1   2.000   2.500   0.500", " 2   2.500"}));
    EXPECT_TRUE(Rows(1).empty());
    EXPECT_EQ(t.c["IDC_UNIT"].items, (std::vector<std::string>{"msec", "sec"}));
    EXPECT_EQ(t.c["IDC_UNIT"].selection, 1);

    t.c["IDC_UNIT"].selection = 0;
    core.OnSelChange("IDC_UNIT");
    EXPECT_EQ(graph->SecFlg, 0);
    EXPECT_EQ(host.redraws, 1) << "the graph's time labels change at once";
    EXPECT_EQ(Rows(0), (std::vector<std::string>{" 0   1000.0   2000.0   1000.0", " 1   2000.0   2500.0    500.0", " 2   2500.0"}));
}

TEST_F(TimeMarkerTest, DeletesTheChosenMarkerUnderTheDrawingLock)
{
    graph->SelIndex[0] = 2;
    core.UpdateMarkerList();
    EXPECT_EQ(Selected(0), 2);
    core.OnCommand("IDC_CH1_DELETE");
    EXPECT_EQ(host.sorts, 1);
    EXPECT_TRUE(host.lockedWhileSorting);
    EXPECT_EQ(Rows(0), (std::vector<std::string>{" 0   1.000   2.000   1.000", " 1   2.000"}));
    // Row 2 of three is gone, so the selection falls back to row 1.
    EXPECT_EQ(Selected(0), 1) << "the new last row";
    EXPECT_EQ(host.redraws, 1);

    // No row chosen, or a channel without markers: nothing happens.
    t.c["IDC_CH1_LIST"].selection = -1;
    core.OnCommand("IDC_CH1_DELETE");
    core.OnCommand("IDC_CH2_DELETE");
    core.OnCommand("IDC_CH2_EDIT");
    EXPECT_EQ(host.sorts, 1);
    EXPECT_EQ(graph->MarkerTable.Count[0], 2);
    EXPECT_TRUE(host.centred.empty());
}

TEST_F(TimeMarkerTest, JumpsToTheChosenMarker)
{
    t.c["IDC_CH1_LIST"].selection = 1;
    core.OnCommand("IDC_CH1_EDIT");
    t.c["IDC_CH1_LIST"].selection = 2;
    core.OnDoubleClick("IDC_CH1_LIST");
    EXPECT_EQ(host.centred, (std::vector<std::pair<int, int64_t>>{{0, 88200}, {0, 110250}}));
    EXPECT_EQ(host.activations, 2);
}

TEST_F(TimeMarkerTest, FollowsMarkersAddedWhileItIsShown)
{
    host.SetMarkers(1, {22050});
    // Index 5 is past the single marker; the update must bring both list and graph to 0.
    graph->SelIndex[1] = 5;
    core.UpdateMarkerList();
    EXPECT_EQ(Rows(1), std::vector<std::string>{" 0   0.500"});
    EXPECT_EQ(Selected(1), 0);
    EXPECT_EQ(graph->SelIndex[1], 0);
}
