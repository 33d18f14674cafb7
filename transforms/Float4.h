#pragma once

// Four floats on SSE2 vectors (every x86-64 has them), or lane by lane where SSE2 is missing: the
// inner loops of the FFT and the wavelet transform.

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace float4 {

#if defined(__SSE2__)
struct Float4 {
    __m128 v;
};
inline Float4 Load(const float* p) { return {_mm_loadu_ps(p)}; }
inline void Store(float* p, Float4 a) { _mm_storeu_ps(p, a.v); }
inline Float4 Splat(float x) { return {_mm_set1_ps(x)}; }
inline Float4 operator+(Float4 a, Float4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline Float4 operator-(Float4 a, Float4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline Float4 operator*(Float4 a, Float4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline Float4 Reverse(Float4 a) { return {_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(0, 1, 2, 3))}; }
// out[4i + r] = y_r[i] for i < 4.
inline void StoreTransposed4(float* out, Float4 y0, Float4 y1, Float4 y2, Float4 y3)
{
    _MM_TRANSPOSE4_PS(y0.v, y1.v, y2.v, y3.v);
    _mm_storeu_ps(out, y0.v);
    _mm_storeu_ps(out + 4, y1.v);
    _mm_storeu_ps(out + 8, y2.v);
    _mm_storeu_ps(out + 12, y3.v);
}
// (a0 a1 a2 a3) (b0 b1 b2 b3) -> (a0 a2 b0 b2) (a1 a3 b1 b3)
inline void Deinterleave(Float4 a, Float4 b, Float4& even, Float4& odd)
{
    even.v = _mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(2, 0, 2, 0));
    odd.v = _mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(3, 1, 3, 1));
}
// (a0 a1 a2 a3) (b0 b1 b2 b3) -> (a0 b0 a1 b1) (a2 b2 a3 b3)
inline void Interleave(Float4 a, Float4 b, Float4& low, Float4& high)
{
    low.v = _mm_unpacklo_ps(a.v, b.v);
    high.v = _mm_unpackhi_ps(a.v, b.v);
}
// sqrt(re^2 + im^2) x scale in double precision, rounded to single.
inline Float4 Magnitude(Float4 re, Float4 im, double scale)
{
    const __m128d s = _mm_set1_pd(scale);
    const __m128d r0 = _mm_cvtps_pd(re.v), r1 = _mm_cvtps_pd(_mm_movehl_ps(re.v, re.v));
    const __m128d i0 = _mm_cvtps_pd(im.v), i1 = _mm_cvtps_pd(_mm_movehl_ps(im.v, im.v));
    const __m128d m0 = _mm_mul_pd(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(r0, r0), _mm_mul_pd(i0, i0))), s);
    const __m128d m1 = _mm_mul_pd(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(r1, r1), _mm_mul_pd(i1, i1))), s);
    return {_mm_movelh_ps(_mm_cvtpd_ps(m0), _mm_cvtpd_ps(m1))};
}
#else
struct Float4 {
    float v[4];
};
inline Float4 Load(const float* p) { Float4 a; std::memcpy(a.v, p, sizeof a.v); return a; }
inline void Store(float* p, Float4 a) { std::memcpy(p, a.v, sizeof a.v); }
inline Float4 Splat(float x) { return {{x, x, x, x}}; }
inline Float4 operator+(Float4 a, Float4 b) { for (int i = 0; i < 4; i++) a.v[i] += b.v[i]; return a; }
inline Float4 operator-(Float4 a, Float4 b) { for (int i = 0; i < 4; i++) a.v[i] -= b.v[i]; return a; }
inline Float4 operator*(Float4 a, Float4 b) { for (int i = 0; i < 4; i++) a.v[i] *= b.v[i]; return a; }
inline Float4 Reverse(Float4 a) { return {{a.v[3], a.v[2], a.v[1], a.v[0]}}; }
inline void StoreTransposed4(float* out, Float4 y0, Float4 y1, Float4 y2, Float4 y3)
{
    for (int i = 0; i < 4; i++) {
        out[4 * i] = y0.v[i];
        out[4 * i + 1] = y1.v[i];
        out[4 * i + 2] = y2.v[i];
        out[4 * i + 3] = y3.v[i];
    }
}
inline void Deinterleave(Float4 a, Float4 b, Float4& even, Float4& odd)
{
    even = {{a.v[0], a.v[2], b.v[0], b.v[2]}};
    odd = {{a.v[1], a.v[3], b.v[1], b.v[3]}};
}
inline void Interleave(Float4 a, Float4 b, Float4& low, Float4& high)
{
    low = {{a.v[0], b.v[0], a.v[1], b.v[1]}};
    high = {{a.v[2], b.v[2], a.v[3], b.v[3]}};
}
inline Float4 Magnitude(Float4 re, Float4 im, double scale)
{
    Float4 m;
    for (int i = 0; i < 4; i++)
        m.v[i] = static_cast<float>(std::sqrt(static_cast<double>(re.v[i]) * re.v[i] +
                                              static_cast<double>(im.v[i]) * im.v[i]) * scale);
    return m;
}
#endif

}  // namespace float4
