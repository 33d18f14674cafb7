#pragma once
// PageControls over the controls of a real window, found by their layout names.
#include <wx/window.h>

class wxRadioButton;

#include "app/pages/PageControls.h"

class WindowControls : public PageControls {
public:
    explicit WindowControls(wxWindow* root) : m_root(root) {}

    std::string GetText(const std::string& id) override;
    void SetText(const std::string& id, const std::string& text) override;
    int GetCheck(const std::string& id) override;
    void SetCheck(const std::string& id, int checked) override;
    int GetSelection(const std::string& id) override;
    void SetSelection(const std::string& id, int position) override;
    void SetItems(const std::string& id, const std::vector<std::string>& items) override;
    void Enable(const std::string& id, bool enable) override;
    bool IsEnabled(const std::string& id) override;
    void Focus(const std::string& id) override;
    void Redraw(const std::string& id) override;

    wxWindow* Find(const std::string& id) const;
    // The control last given the focus by the page.
    const std::string& LastFocus() const { return m_lastFocus; }

private:
    static void ClearRadioGroup(wxRadioButton* member);

    wxWindow* m_root;
    std::string m_lastFocus;
};
