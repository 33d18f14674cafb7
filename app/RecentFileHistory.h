#pragma once
// The recent-file list of the File menu. It knows which of its entries this run put on it (a
// file opened or saved) and which it took off (a file that no longer opens), so that an exit
// merges them into the list that another instance may have stored meanwhile.
#include <set>
#include <string>
#include <vector>

#include <wx/filehistory.h>

class RecentFileHistory : public wxFileHistory {
public:
    RecentFileHistory(size_t maxFiles, wxWindowID idBase);

    // An entry of the stored list: on the menu, but not put there by this run.
    void AddStoredFile(const wxString& file);
    void AddFileToHistory(const wxString& file) override;
    void RemoveFileFromHistory(size_t i) override;

    // What this run put on the list and still holds there, newest first.
    std::vector<std::string> AddedFiles() const;
    // What this run took off the list and did not put back.
    const std::set<std::string>& RemovedFiles() const { return m_removed; }

private:
    std::set<std::string> m_added;
    std::set<std::string> m_removed;
    // While an entry goes on the list: the entries the base moves or drops then are no removal.
    bool m_adding = false;
};
