#pragma once
// A user who walks at random through the running main program: each step is a command as the
// menus, the tool bar, the keys and the mouse send it, with the message boxes answered and the
// file choosers given names at random. Beside it a model of what the user keeps (the folder's
// files, the settings file, the marker table of the file shown) is held against the program
// and the disk after every step. Seeded: the same seed walks the same steps.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "AppGui.h"
#include "DiskModel.h"
#include "XUser.h"

namespace walktest {

// The markers as the user sees them: each channel's positions in the table's order.
struct Markers {
    std::vector<int64_t> at[2];
    bool operator==(const Markers& o) const { return at[0] == o.at[0] && at[1] == o.at[1]; }
    bool operator!=(const Markers& o) const { return !(*this == o); }
    std::string Text() const;
};

class UserWalk {
public:
    UserWalk(uint64_t seed, apptest::Session& session);
    ~UserWalk();
    UserWalk(const UserWalk&) = delete;
    UserWalk& operator=(const UserWalk&) = delete;

    // Walks until the steps are done or the first violation; false on a violation, which
    // Report() then describes with the seed and the numbered steps.
    bool Walk(int64_t steps);
    std::string Report() const;
    int64_t StepsDone() const { return m_step; }

private:
    struct Step;
    void Prepare();
    void Start(const std::string& file);
    void RunStep();
    void Check(Step& step);
    void Violation(const std::string& what);
    void Log(const std::string& text);

    // The commands.
    void Open(Step& s);
    void SaveAs(Step& s);
    void SoundCommand(Step& s, char item, int id);
    void LoopFromTheToolBar(Step& s);
    void ZoomOrWind(Step& s);
    void Display(Step& s);
    void Channel(Step& s);
    void MouseMarker(Step& s);
    void DialogDelete(Step& s);
    void Blanks(Step& s);
    void Split(Step& s);
    void RangeCopy(Step& s);
    void Filter(Step& s);
    void Export(Step& s);
    void Settings(Step& s);
    void QuitAndStartAgain(Step& s);

    bool Menu(char menu, char item, int id);
    void PointAtCanvas();
    bool Running() const;
    bool Loaded() const;
    std::string CurrentPath() const;
    std::string RecordingFile() const;
    Markers Shown() const;
    Markers Stored(const std::string& wave) const;
    std::string Pick(const std::vector<std::string>& names);
    std::vector<std::string> SavePool() const;
    int Random(int n);

    uint64_t m_seed;
    apptest::Session& m_session;
    std::mt19937_64 m_rng;
    DiskModel m_disk;
    XUser m_x;
    std::string m_docs;
    Markers m_table;            // what the table of the file shown holds, by the model
    bool m_tableKnown = false;  // false only while the program shows no file
    int64_t m_step = 0;
    std::vector<std::string> m_log;
    std::string m_violation;
    Step* m_current = nullptr;
    int m_toolX = -1, m_toolY = -1;   // the loop button on the screen, found once per start
};

} // namespace walktest
