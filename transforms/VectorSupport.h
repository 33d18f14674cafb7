#pragma once

// Which vectors the inner loops of the FFT and the wavelet transform run on: AVX2 where the
// processor has it, otherwise the SSE2 of every x86-64. Both give the same bits.
namespace vectors {

bool UseAvx2();
// Tests and benchmarks: the SSE2 vectors only, even where AVX2 is there.
void LimitToBaseline(bool baselineOnly);

}  // namespace vectors
