// An upward walk over the bands of an octave band table along the note axis, shared by the bars,
// the chart and the 3-D display so that all of them group the bins alike: a position on an edge
// belongs to the band below it, positions below the first band join it, and the last band ends at
// its own upper edge (positions beyond it belong to no band).
#pragma once

#include "display/CDrawWave.h"

class OctaveBandWalk {
public:
    explicit OctaveBandWalk(const OctaveBandTable* table) : Table(table), Count(table ? table->Count : 0)
    {
        Enter();
    }

    bool Valid() const { return Count > 0; }
    // Past the last band: no band holds the positions the walk has reached.
    bool Done() const { return Band >= Count; }

    // Whether the current band holds the note (never true once the walk is done).
    bool Holds(double note) const { return !Done() && !(note > Upper); }
    // Moves up to the band that holds the note; false when it lies beyond the last band.
    bool Reach(double note)
    {
        while (!Done() && !Holds(note))
            Next();
        return !Done();
    }
    // Moves to the next band; false past the last.
    bool Next()
    {
        if (!Done()) {
            ++Band;
            Enter();
        }
        return !Done();
    }

    double UpperNote() const { return Upper; }
    double CentreNote() const { return CDrawWave::HzToNote(Table->Centre[Band]); }
    // The upper edge of the last band: positions above it lie beyond the table.
    double TopNote() const { return CDrawWave::HzToNote(Table->Upper[Count - 1]); }

private:
    // The bins are tested against the band's upper edge one by one: its note is kept.
    void Enter()
    {
        if (!Done())
            Upper = CDrawWave::HzToNote(Table->Upper[Band]);
    }

    const OctaveBandTable* Table;
    int Count;
    int Band = 0;
    double Upper = 0;
};
