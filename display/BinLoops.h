#pragma once
// The per-bin loops of the analysis of every block, four bins at a time on SSE2 (every x86-64 has
// it; other machines run them lane by lane). Each gives the same values as its plain loop.

// v[i] := 20 log10(v[i] / reference), -160 dB for 0, a negative value keeping its sign on the dB
// scale; reference 0 is taken as 1. Agrees with LinearToDb to single precision of the levels of
// the value and of the reference (about a millionth of their size in dB).
void SpectrumToDb(float* v, int n, double reference);

// hold[i] := spectrum[i] where the spectrum is greater.
void HoldPeaks(float* hold, const float* spectrum, int n);

// The running average over m blocks: b[i] := ((m - 1) a[i] + b[i]) / m in single precision, a[i] := b[i].
void AverageInto(float* b, float* a, int n, int m);

// Widens hi and lo to the largest and smallest of v[from .. to] (nothing when to < from).
void WidenExtremes(const float* v, int from, int to, float& hi, float& lo);

// hi[k] and lo[k] := the largest and smallest of v[starts[k] .. starts[k + 1] - 1] for k < runs, each
// run holding one value at least: the extremes of many short runs, as a curve's pixel columns take
// them. The same values as the plain loop over each run, but for the sign of an extreme that is zero.
void RunExtremes(const float* v, const int* starts, int runs, float* hi, float* lo);
