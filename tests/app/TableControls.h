#pragma once
// A page's controls as a table, for running the pages' logic without a window. Every control a
// page names exists on first use, enabled and empty.
#include <map>
#include <string>
#include <vector>

#include "app/pages/PageControls.h"

struct TableControl {
    std::string text;
    int check = 0;
    int selection = -1;
    std::vector<std::string> items;
    bool enabled = true;
    int redraws = 0;
};

class TableControls : public PageControls {
public:
    std::string GetText(const std::string& id) override { return c[id].text; }
    void SetText(const std::string& id, const std::string& text) override { c[id].text = text; }
    int GetCheck(const std::string& id) override { return c[id].check; }
    void SetCheck(const std::string& id, int checked) override { c[id].check = checked; }
    int GetSelection(const std::string& id) override { return c[id].selection; }
    void SetSelection(const std::string& id, int position) override
    {
        auto& ctl = c[id];
        ctl.selection = position >= 0 && position < static_cast<int>(ctl.items.size()) ? position : -1;
    }
    void SetItems(const std::string& id, const std::vector<std::string>& items) override
    {
        c[id].items = items;
        c[id].selection = -1;
    }
    void Enable(const std::string& id, bool enable) override { c[id].enabled = enable; }
    bool IsEnabled(const std::string& id) override { return c[id].enabled; }
    void Focus(const std::string& id) override { focus = id; }
    void Redraw(const std::string& id) override { ++c[id].redraws; }

    // A click on one radio of a group, as the user makes it.
    void Choose(std::initializer_list<const char*> group, const char* radio)
    {
        for (const char* r : group)
            c[r].check = std::string(r) == radio;
    }

    std::map<std::string, TableControl> c;
    std::string focus;
};
