/*
 * Stands in for the view behind the time-marker dialog: it hands out the caller's graph, edits
 * that graph's marker table and turns the requests it receives into counters and a list for a test
 * to check. SetMarkers fills one channel and SortMarkers packs both, each leaving the used slots
 * in front. The graph is held by reference and must outlive the host.
 */
#pragma once
// A view as the time-marker dialog sees it, over a real graph object; it counts what it is asked.
#include <algorithm>
#include <cstdint>
#include <future>
#include <vector>

#include "display/CDraw3DWave.h"
#include "app/CPexamonApp.h"
#include "app/dialogs/TimeMarkerHost.h"

class MarkerHost : public TimeMarkerHost {
public:
    explicit MarkerHost(CDraw3DWave& graph) : m_graph(graph) {}

    CDraw3DWave& Graph() override { return m_graph; }
    void SortMarkers() override
    {
        // The refresh thread must not find the table half sorted.
        lockedWhileSorting = !std::async(std::launch::async, [] {
                                 // Tried on a second thread, because a try on the thread that
                                 // holds the lock would prove nothing. A lock that was obtained is
                                 // released again before the thread ends.
                                 bool got = CPexamonApp::m_csDraw.try_lock();
                                 if (got)
                                     CPexamonApp::m_csDraw.unlock();
                                 return got;
                             }).get();
        auto& t = m_graph.MarkerTable;
        for (int c = 0; c < 2; ++c) {
            std::vector<int64_t> kept;
            // The flags decide which slots count, not Count, so gaps left by removed markers close
            // up.
            for (int i = 0; i < MarkerTableRecord::kSlots; ++i)
                if (t.InUse[c][i])
                    kept.push_back(t.Position[c][i]);
            std::sort(kept.begin(), kept.end());
            t.Count[c] = static_cast<int32_t>(kept.size());
            for (int i = 0; i < MarkerTableRecord::kSlots; ++i) {
                t.InUse[c][i] = i < t.Count[c];
                t.Position[c][i] = i < t.Count[c] ? kept[i] : 0;
            }
        }
        ++sorts;
    }
    void CenterOnSample(int channel, int64_t sample) override { centred.push_back({channel, sample}); }
    void RedrawNow() override { ++redraws; }
    void ActivateMainWindow() override { ++activations; }
    void DialogClosed() override { ++closes; }

    // Markers at the given sample positions on a channel.
    void SetMarkers(int channel, std::vector<int64_t> positions)
    {
        auto& t = m_graph.MarkerTable;
        // Needs at most kSlots positions: Count takes the full size while the loop fills only the
        // slots. The order given is kept.
        t.Count[channel] = static_cast<int32_t>(positions.size());
        for (int i = 0; i < MarkerTableRecord::kSlots; ++i) {
            t.InUse[channel][i] = i < t.Count[channel];
            t.Position[channel][i] = i < t.Count[channel] ? positions[i] : 0;
        }
    }

    int sorts = 0, redraws = 0, activations = 0, closes = 0;
    bool lockedWhileSorting = false;
    std::vector<std::pair<int, int64_t>> centred;

private:
    CDraw3DWave& m_graph;
};
