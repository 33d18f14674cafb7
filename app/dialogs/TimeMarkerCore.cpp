/*
 * Lists the markers of two channels and carries out the dialog's commands on them. Control events
 * arrive by id and are passed to the method for the channel or the unit. Changes go to the graph's
 * marker table under the drawing lock, then the lists are rebuilt from that table and the host
 * redraws. The graph, not the dialog, holds the unit and the selected rows, so a reopened dialog
 * shows them again.
 */
#include "app/dialogs/TimeMarkerCore.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "display/CDraw3DWave.h"
#include "app/CPexamonApp.h"

std::vector<std::string> TimeMarkerCore::MarkerRows(const std::vector<float>& seconds, int secFlg)
{
    std::vector<std::string> rows;
    char row[128];
    const int n = static_cast<int>(seconds.size());
    for (int j = 0; j < n; ++j) {
        double t = seconds[j];
        if (j + 1 < n) {
            double next = seconds[j + 1];
            if (secFlg)
                std::snprintf(row, sizeof row, "%2d %7.3f %7.3f %7.3f", j, t, next, next - t);
            else
                std::snprintf(row, sizeof row, "%2d %8.1f %8.1f %8.1f", j, t * 1000, next * 1000, (next - t) * 1000);
        } else if (secFlg) {
            std::snprintf(row, sizeof row, "%2d %7.3f", j, t);
        } else {
            std::snprintf(row, sizeof row, "%2d %8.1f", j, t * 1000);
        }
        rows.push_back(row);
    }
    return rows;
}

void TimeMarkerCore::OnInitDialog()
{
    UpdateMarkerList();
    Controls().SetItems("IDC_UNIT", {"msec", "sec"});
    std::lock_guard<std::recursive_mutex> lock(CPexamonApp::m_csDraw);
    // SecFlg doubles as the row of the unit list, 0 for msec and 1 for sec, so the order of the
    // items above must stay.
    Controls().SetSelection("IDC_UNIT", m_host ? m_host->Graph().SecFlg : 1);
}

void TimeMarkerCore::UpdateMarkerList()
{
    if (!m_host || !HasControls())
        return;
    // The mutex is recursive, so a caller that already holds it may call this method.
    std::lock_guard<std::recursive_mutex> lock(CPexamonApp::m_csDraw);
    CDraw3DWave& g = m_host->Graph();
    for (int c = 0; c < 2; ++c) {
        // The count is clamped to the slots of the table, so the loop cannot read past it.
        int n = std::clamp(g.MarkerTable.Count[c], 0, MarkerTableRecord::kSlots);
        std::vector<float> seconds;
        for (int j = 0; j < n; ++j)
            seconds.push_back(g.SamplesToSeconds(g.MarkerTable.Position[c][j]));
        Controls().SetItems(kListIds[c], MarkerRows(seconds, g.SecFlg));
        // The stored row is brought back into the list after markers have gone: row 2 with two
        // markers left becomes row 1.
        int row = g.SelIndex[c];
        if (n == 0)
            row = 0;
        else if (row >= n)
            row = n - 1;
        g.SelIndex[c] = row;
        Controls().SetSelection(kListIds[c], row);
    }
}

void TimeMarkerCore::DeleteMarker(int channel)
{
    if (!m_host)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(CPexamonApp::m_csDraw);
        CDraw3DWave& g = m_host->Graph();
        int n = g.MarkerTable.Count[channel];
        if (n <= 0)
            return;
        // No row chosen: nothing to delete.
        int row = Controls().GetSelection(kListIds[channel]);
        if (row < 0 || row >= n)
            return;
        // Deleting only clears the slot's flag; SortMarkers then closes the gap and recounts. Both
        // happen under one lock, so the refresh thread does not see a half-changed table.
        g.MarkerTable.InUse[channel][row] = 0;
        m_host->SortMarkers();
    }
    // The lock is released by now; UpdateMarkerList takes it again for itself.
    UpdateMarkerList();
    m_host->RedrawNow();
}

void TimeMarkerCore::EditMarker(int channel)
{
    if (!m_host)
        return;
    // The position is copied out under the lock, so that the host's calls below run without it.
    int64_t sample = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(CPexamonApp::m_csDraw);
        CDraw3DWave& g = m_host->Graph();
        int n = g.MarkerTable.Count[channel];
        int row = Controls().GetSelection(kListIds[channel]);
        if (n <= 0 || row < 0 || row >= n)
            return;
        sample = g.MarkerTable.Position[channel][row];
    }
    m_host->CenterOnSample(channel, sample);
    m_host->ActivateMainWindow();
}

void TimeMarkerCore::OnSelchangeUnit()
{
    if (!m_host)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(CPexamonApp::m_csDraw);
        int unit = Controls().GetSelection("IDC_UNIT");
        // No unit selected leaves SecFlg alone, as -1 would count as seconds in MarkerRows.
        if (unit < 0)
            return;
        m_host->Graph().SecFlg = unit;
    }
    UpdateMarkerList();
    m_host->RedrawNow();
}

void TimeMarkerCore::OnCommand(const std::string& id)
{
    if (id == "IDC_CH1_DELETE")
        DeleteMarker(0);
    else if (id == "IDC_CH2_DELETE")
        DeleteMarker(1);
    else if (id == "IDC_CH1_EDIT")
        EditMarker(0);
    else if (id == "IDC_CH2_EDIT")
        EditMarker(1);
}

void TimeMarkerCore::OnSelChange(const std::string& id)
{
    if (id == "IDC_UNIT")
        OnSelchangeUnit();
}

void TimeMarkerCore::OnDoubleClick(const std::string& id)
{
    // A double click on a row does the same as the channel's edit button.
    if (id == kListIds[0])
        EditMarker(0);
    else if (id == kListIds[1])
        EditMarker(1);
}
