#pragma once
// Whenever a dialog of type D is shown, act is done on it from inside its own modal loop.
#include <functional>

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/window.h>

namespace testsupport {

template <class D>
class WhenShown : public wxEventFilter {
public:
    explicit WhenShown(std::function<void(D&)> act) : m_act(std::move(act)) { wxEvtHandler::AddFilter(this); }
    ~WhenShown() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown())
            if (auto* d = dynamic_cast<D*>(event.GetEventObject())) {
                ++shown;
                parent = d->GetParent();
                if (m_act)
                    d->CallAfter([this, d] { m_act(*d); });
            }
        return Event_Skip;
    }
    int shown = 0;
    wxWindow* parent = nullptr;

private:
    std::function<void(D&)> m_act;
};

} // namespace testsupport
