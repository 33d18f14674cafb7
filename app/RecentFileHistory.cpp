/*
 * Keeps two sets beside the base's list: names added in this run and names removed. Adding or
 * removing moves a name from one set to the other, so it is never in both; stored entries enter
 * neither.
 */
#include "app/RecentFileHistory.h"

RecentFileHistory::RecentFileHistory(size_t maxFiles, wxWindowID idBase) : wxFileHistory(maxFiles, idBase)
{
}

void RecentFileHistory::AddStoredFile(const wxString& file)
{
    m_adding = true;
    wxFileHistory::AddFileToHistory(file);
    m_adding = false;
}

void RecentFileHistory::AddFileToHistory(const wxString& file)
{
    AddStoredFile(file);
    m_added.insert(file.utf8_string());
    m_removed.erase(file.utf8_string());
}

void RecentFileHistory::RemoveFileFromHistory(size_t i)
{
    if (!m_adding && i < GetCount()) {
        // The name must be read before the base drops the entry.
        const std::string file = GetHistoryFile(i).utf8_string();
        m_added.erase(file);
        m_removed.insert(file);
    }
    wxFileHistory::RemoveFileFromHistory(i);
}

std::vector<std::string> RecentFileHistory::AddedFiles() const
{
    std::vector<std::string> files;
    // Walking the list, not the set, gives menu order and leaves out names since pushed off.
    for (size_t i = 0; i < GetCount(); ++i) {
        const std::string file = GetHistoryFile(i).utf8_string();
        if (m_added.count(file))
            files.push_back(file);
    }
    return files;
}
