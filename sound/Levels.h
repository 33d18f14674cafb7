#pragma once
// Levels in dB against the stored reference.
#include <atomic>

// The dB reference of spectra ("Param"/"DBConst4"). Written on the user-interface thread, read by
// the analysis on either thread; one atomic access each, so a spectrum sees the old or the new value.
extern std::atomic<double> DbReference;

// 20 log10(x / reference); a negative x keeps its sign on the dB scale, 0 gives -160 dB.
// bits 8 selects the fixed reference 4 of 8-bit sample values, any other the stored reference.
double LinearToDb(double x, int bits);

void LoadDbConst();
void SaveDbConst(double x);
