#pragma once
// Octave band tables: per band its centre, lower and upper edge in Hz, from the lowest band up,
// with contiguous edges. The arrays must have the room given here.

constexpr int kOctaveBandRoom = 20;
constexpr int kThirdOctaveBandRoom = 56;
constexpr int kTwelfthOctaveBandRoom = 220;

int MakeOctaveBands(double* centre, double* lower, double* upper);          // 19 bands
int MakeThirdOctaveBands(double* centre, double* lower, double* upper);     // 55 bands
int MakeTwelfthOctaveBands(double* centre, double* lower, double* upper);   // 214 bands
