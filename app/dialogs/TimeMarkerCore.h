#pragma once
// The time-marker dialog's logic: both channels' markers listed as start, end and length of each
// stretch, a marker deleted or centred in the view, the time unit switched. Every look at the
// marker table and every change of it holds the drawing lock: the refresh thread draws markers.
#include <string>
#include <vector>

#include "app/dialogs/TimeMarkerHost.h"
#include "app/pages/PageCore.h"

class TimeMarkerCore : public PageCore {
public:
    static constexpr const char* kListIds[2] = {"IDC_CH1_LIST", "IDC_CH2_LIST"};

    void SetHost(TimeMarkerHost* host) { m_host = host; }

    void OnInitDialog() override;
    void OnCommand(const std::string& id) override;
    void OnSelChange(const std::string& id) override;
    void OnDoubleClick(const std::string& id) override;

    void UpdateMarkerList();
    void DeleteMarker(int channel);
    void EditMarker(int channel);
    void OnSelchangeUnit();

    // The rows of one channel in the unit given (1 seconds, 0 milliseconds).
    static std::vector<std::string> MarkerRows(const std::vector<float>& seconds, int secFlg);

protected:
    void DoDataExchange(DataExchange&) override {}

private:
    TimeMarkerHost* m_host = nullptr;
};
