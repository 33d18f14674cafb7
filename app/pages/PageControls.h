#pragma once
// What a settings page does with its controls, named by their layout names. The pages' logic is
// written against this, so it runs the same over the real window (WindowControls) and over a
// table in headless tests. A name the layout does not hold is ignored.
#include <string>
#include <vector>

class PageControls {
public:
    virtual ~PageControls() = default;

    // Edits and static texts.
    virtual std::string GetText(const std::string& id) = 0;
    virtual void SetText(const std::string& id, const std::string& text) = 0;
    // Check boxes and radio buttons: 1 checked, 0 not.
    virtual int GetCheck(const std::string& id) = 0;
    virtual void SetCheck(const std::string& id, int checked) = 0;
    // Drop-down lists and list boxes: the selected position, -1 for none.
    virtual int GetSelection(const std::string& id) = 0;
    virtual void SetSelection(const std::string& id, int position) = 0;
    virtual void SetItems(const std::string& id, const std::vector<std::string>& items) = 0;

    virtual void Enable(const std::string& id, bool enable) = 0;
    virtual bool IsEnabled(const std::string& id) = 0;
    // Gives the control the keyboard focus (an edit's text is selected, ready to be typed over).
    virtual void Focus(const std::string& id) = 0;
    // Repaints the control (a colour swatch after its colour changed).
    virtual void Redraw(const std::string& /*id*/) {}
};
