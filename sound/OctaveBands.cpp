#include "sound/OctaveBands.h"

#include <cmath>
#include <initializer_list>

namespace {

void MakeEdges(const double* centre, double* lower, double* upper, int n, double ratio)
{
    lower[0] = centre[0] / ratio;
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            lower[i] = centre[i - 1] * ratio;
        upper[i] = centre[i] * ratio;
    }
}

// The nominal third-octave frequencies of one decade, from 0.1 Hz.
constexpr double kDecade[10] = {0.1, 0.125, 0.16, 0.2, 0.25, 0.315, 0.4, 0.5, 0.63, 0.8};
constexpr double kTopThirds[5] = {10000, 12500, 16000, 20000, 25000};

int ThirdOctaveCentres(double* centre)
{
    int n = 0;
    for (double f : kDecade)
        centre[n++] = f;
    for (double scale : {10.0, 100.0, 1000.0, 10000.0})
        for (double f : kDecade)
            centre[n++] = f * scale;
    for (double f : kTopThirds)
        centre[n++] = f;
    return n;
}

} // namespace

int MakeOctaveBands(double* centre, double* lower, double* upper)
{
    // 31.5 Hz and 31000 Hz are the nominal names: those bands are not exact octaves.
    static constexpr double kCentres[19] = {0.125, 0.25, 0.5, 1, 2, 4, 8, 16, 31.5, 63, 125,
                                            250, 500, 1000, 2000, 4000, 8000, 16000, 31000};
    for (int i = 0; i < 19; ++i)
        centre[i] = kCentres[i];
    MakeEdges(centre, lower, upper, 19, std::pow(2.0, 0.5));
    return 19;
}

int MakeThirdOctaveBands(double* centre, double* lower, double* upper)
{
    int n = ThirdOctaveCentres(centre);
    MakeEdges(centre, lower, upper, n, std::pow(2.0, 1.0 / 6.0));
    return n;
}

int MakeTwelfthOctaveBands(double* centre, double* lower, double* upper)
{
    double thirds[kThirdOctaveBandRoom];
    ThirdOctaveCentres(thirds);
    const double q = std::pow(2.0, 1.0 / 12.0);
    int n = 0;
    // Four bands from every third but those of 0.2 Hz and 2 Hz, which have three: band numbers
    // in stored settings and exported spectra count on that.
    for (int t = 0; t < 54; ++t) {
        int steps = (t == 3 || t == 13) ? 3 : 4;
        double f = thirds[t];
        for (int s = 0; s < steps; ++s) {
            centre[n++] = f;
            f *= q;
        }
    }
    MakeEdges(centre, lower, upper, n, std::pow(2.0, 1.0 / 24.0));
    return n;
}
