#pragma once

// Eight floats on AVX2 vectors, for the machines that have them: the FFT's inner loops run on these
// when the processor reports AVX2 and on Float4 otherwise. Both give the same bits: the same single
// precision operations in the same order, only more lanes at once.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PEXAMON_HAVE_AVX2 1
#include <immintrin.h>

#if defined(__clang__)
#define PEXAMON_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define PEXAMON_AVX2_END _Pragma("clang attribute pop")
#else
#define PEXAMON_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define PEXAMON_AVX2_END _Pragma("GCC pop_options")
#endif

PEXAMON_AVX2_BEGIN
namespace float8 {

struct Float8 {
    __m256 v;
};
inline Float8 Load(const float* p) { return {_mm256_loadu_ps(p)}; }
inline void Store(float* p, Float8 a) { _mm256_storeu_ps(p, a.v); }
inline Float8 Splat(float x) { return {_mm256_set1_ps(x)}; }
// Four lanes of low, then four of high.
inline Float8 SplatHalves(float low, float high) { return {_mm256_setr_m128(_mm_set1_ps(low), _mm_set1_ps(high))}; }
inline void StoreHalves(float* low, float* high, Float8 a)
{
    _mm_storeu_ps(low, _mm256_castps256_ps128(a.v));
    _mm_storeu_ps(high, _mm256_extractf128_ps(a.v, 1));
}
inline Float8 operator+(Float8 a, Float8 b) { return {_mm256_add_ps(a.v, b.v)}; }
inline Float8 operator-(Float8 a, Float8 b) { return {_mm256_sub_ps(a.v, b.v)}; }
inline Float8 operator*(Float8 a, Float8 b) { return {_mm256_mul_ps(a.v, b.v)}; }
inline Float8 Reverse(Float8 a) { return {_mm256_permutevar8x32_ps(a.v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0))}; }
// (a0 .. a7) (b0 .. b7) -> (a0 a2 a4 a6 b0 b2 b4 b6) (a1 a3 a5 a7 b1 b3 b5 b7)
inline void Deinterleave(Float8 a, Float8 b, Float8& even, Float8& odd)
{
    const __m256 e = _mm256_shuffle_ps(a.v, b.v, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 o = _mm256_shuffle_ps(a.v, b.v, _MM_SHUFFLE(3, 1, 3, 1));
    even.v = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(e), _MM_SHUFFLE(3, 1, 2, 0)));
    odd.v = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(o), _MM_SHUFFLE(3, 1, 2, 0)));
}
// (a0 .. a7) (b0 .. b7) -> (a0 b0 a1 b1 a2 b2 a3 b3) (a4 b4 a5 b5 a6 b6 a7 b7)
inline void Interleave(Float8 a, Float8 b, Float8& low, Float8& high)
{
    const __m256 l = _mm256_unpacklo_ps(a.v, b.v), h = _mm256_unpackhi_ps(a.v, b.v);
    low.v = _mm256_permute2f128_ps(l, h, 0x20);
    high.v = _mm256_permute2f128_ps(l, h, 0x31);
}
// out[4i + r] = y_r[i] for i < 8.
inline void StoreTransposed4(float* out, Float8 y0, Float8 y1, Float8 y2, Float8 y3)
{
    const __m256 t0 = _mm256_unpacklo_ps(y0.v, y1.v), t1 = _mm256_unpackhi_ps(y0.v, y1.v);
    const __m256 t2 = _mm256_unpacklo_ps(y2.v, y3.v), t3 = _mm256_unpackhi_ps(y2.v, y3.v);
    const __m256 r0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 r1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 r2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 r3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    _mm256_storeu_ps(out, _mm256_permute2f128_ps(r0, r1, 0x20));
    _mm256_storeu_ps(out + 8, _mm256_permute2f128_ps(r2, r3, 0x20));
    _mm256_storeu_ps(out + 16, _mm256_permute2f128_ps(r0, r1, 0x31));
    _mm256_storeu_ps(out + 24, _mm256_permute2f128_ps(r2, r3, 0x31));
}
// sqrt(re^2 + im^2) x scale in double precision, rounded to single.
inline Float8 Magnitude(Float8 re, Float8 im, double scale)
{
    const __m256d s = _mm256_set1_pd(scale);
    const __m256d r0 = _mm256_cvtps_pd(_mm256_castps256_ps128(re.v));
    const __m256d r1 = _mm256_cvtps_pd(_mm256_extractf128_ps(re.v, 1));
    const __m256d i0 = _mm256_cvtps_pd(_mm256_castps256_ps128(im.v));
    const __m256d i1 = _mm256_cvtps_pd(_mm256_extractf128_ps(im.v, 1));
    const __m256d m0 = _mm256_mul_pd(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(r0, r0), _mm256_mul_pd(i0, i0))), s);
    const __m256d m1 = _mm256_mul_pd(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(r1, r1), _mm256_mul_pd(i1, i1))), s);
    return {_mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(m0)), _mm256_cvtpd_ps(m1), 1)};
}

}  // namespace float8
PEXAMON_AVX2_END

#endif
