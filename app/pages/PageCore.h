#pragma once
// The logic of one settings page, apart from its window: its members (the values it edits), its
// data exchange with the controls, its enabling rules and its handlers. The window (CPropertyPage)
// attaches the controls when the page is first shown and forwards the controls' events here by
// the controls' layout names; headless tests attach a table of controls instead.
//
// Until the page is first shown its members keep the values they were loaded with, and so a page
// that was never shown stores those.
#include <string>

#include "app/pages/DataExchange.h"
#include "app/pages/PageControls.h"

class PageCore {
public:
    virtual ~PageCore() = default;

    // The window's controls exist from now on; called once, before the first OnInitDialog.
    void AttachControls(PageControls* controls) { m_controls = controls; }
    bool HasControls() const { return m_controls != nullptr; }
    PageControls& Controls() { return *m_controls; }

    // Members to controls (false) or back, with range checks (true); false when a check failed.
    bool UpdateData(bool saveAndValidate);

    // The page's own steps. The defaults are the framework's: controls written on initialisation,
    // nothing on activation, controls read back and checked when the page is left (a false
    // result keeps the page shown).
    virtual void OnInitDialog() { UpdateData(false); }
    virtual void OnSetActive() {}
    virtual bool OnKillActive() { return UpdateData(true); }

    // Events of the controls, by layout name. A spin's delta is -1 for its up arrow and +1 for
    // its down arrow, so value - delta * step raises the value with the up arrow.
    virtual void OnCommand(const std::string& /*id*/) {}
    virtual void OnSelChange(const std::string& /*id*/) {}
    virtual void OnDoubleClick(const std::string& /*id*/) {}
    virtual void OnDeltaPos(const std::string& /*spin*/, int /*delta*/) {}

protected:
    virtual void DoDataExchange(DataExchange& dx) = 0;

    // The spin pattern: controls read back, the value stepped and clamped, controls written.
    void StepInt(int& value, int delta, int step, int min, int max);
    void StepDouble(double& value, int delta, double step, double min, double max);

    void Enable(const std::string& id, bool enable)
    {
        if (m_controls)
            m_controls->Enable(id, enable);
    }

private:
    PageControls* m_controls = nullptr;
};

// value - delta * step, clamped to min..max.
int SpinStepped(int value, int delta, int step, int min, int max);
