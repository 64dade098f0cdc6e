#include "engine/OrganDesign.h"
#include "engine/SimdKernels.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

// The kernels' own sine, exponentials and logarithms against the C library's long double
// functions (64-bit mantissa: 11 bits beyond the double results), over dense grids of their
// domains, on every kernel this CPU runs. Each is held to the bound declared next to it in
// SimdKernelMaths.inl, and the bound must be within a factor of 4 of the largest error found, so
// it neither fails nor hides a regression.
namespace
{
    using SimdKernels::Approximation;
    using SimdKernels::Approximations;
    using SimdKernels::ErrorKind;

    // `count` points spread evenly over [lowest, highest], each moved by a random part of the
    // spacing so the grid is not aligned with powers of two; plus both ends and `extra`.
    std::vector<double> gridOver (double lowest, double highest, int count, std::vector<double> extra = {})
    {
        std::mt19937_64 random (0x5eed);
        std::uniform_real_distribution<double> within (0.0, 1.0);
        std::vector<double> points;
        const double spacing = (highest - lowest) / count;
        for (int i = 0; i < count; ++i)
            points.push_back (std::fmin (lowest + (i + within (random)) * spacing, highest));
        points.push_back (lowest);
        points.push_back (highest);
        points.insert (points.end(), extra.begin(), extra.end());
        return points;
    }

    // `count` points spread evenly in log scale over [smallest, largest], with both signs.
    std::vector<double> logGridOver (double smallest, double largest, int count)
    {
        std::vector<double> points;
        const double step = std::log (largest / smallest) / (count - 1);
        for (int i = 0; i < count; ++i)
        {
            const double x = smallest * std::exp (i * step);
            points.push_back (x);
            points.push_back (-x);
        }
        return points;
    }

    long double exactSine (long double x)  { return sinl ((long double) OrganDesign::twoPi * x); }
    long double exactExp2 (long double t)  { return exp2l (t); }
    long double exactExp (long double w)   { return expl (w); }
    long double exactLog1p (long double e) { return log1pl (e); }

    long double exactLogCosh (long double u)
    {
        // coshl overflows above about 11356; beyond 1e4, e^(-2|u|) is far below a long double's
        // precision relative to |u|, so there ln cosh u = |u| - ln 2 to every bit it holds.
        const long double a = fabsl (u);
        return a < 1e4L ? logl (coshl (u)) : a - logl (2.0L);
    }

    const double ln2 = std::log (2.0);
    const double belowOne = std::nextafter (1.0, 0.0);
    const double rootTwoLessOne = std::sqrt (2.0) - 1.0;

    // The domain each approximation claims (SimdKernelMaths.inl), densely, with its edges and the
    // points where its reduction changes branch.
    struct Case
    {
        const char* name;
        Approximation Approximations::*approximation;
        long double (*exact) (long double);
        std::vector<double> (*points)();
    };

    const Case cases[] {
        { "SineOverOneCycle", &Approximations::sinCycles, exactSine, []
          { return gridOver (0.0, belowOne, 1 << 20, { 0.25, 0.5, 0.75, std::nextafter (0.25, 1.0), std::nextafter (0.75, 0.0) }); } },
        { "Exp2OfSmallArguments", &Approximations::exp2Small, exactExp2, []
          { return gridOver (-0.01, 0.01, 1 << 18, { 0.0 }); } },
        { "ExpOfNonPositiveArguments", &Approximations::expNonPositive, exactExp, []
          { return gridOver (-700.0, 0.0, 1 << 20, { -DBL_MIN, -0.5 * ln2, -1.5 * ln2, -699.5 * ln2 }); } },
        { "ExpBelowTheClamp", &Approximations::expNonPositiveClamped, exactExp, []
          { return gridOver (-1e4, -700.0, 1 << 14, { std::nextafter (-700.0, -1e4), -1e30, -DBL_MAX, -HUGE_VAL }); } },
        { "Log1pOverTheUnitInterval", &Approximations::log1pUnit, exactLog1p, []
          { return gridOver (0.0, 1.0, 1 << 20, { DBL_MIN, 1e-300, rootTwoLessOne, std::nextafter (rootTwoLessOne, 1.0) }); } },
        { "LogCoshNearTheOrigin", &Approximations::logCosh, exactLogCosh, []
          { return gridOver (-40.0, 40.0, 1 << 20, { 1e-300, -1e-300 }); } },
        { "LogCoshOfLargeArguments", &Approximations::logCosh, exactLogCosh, []
          {
              auto points = logGridOver (1.0, 1e300, 1 << 16);
              points.insert (points.end(), { 1e3, -1e3, 1e30, -1e30, DBL_MAX, -DBL_MAX });
              return points;
          } },
    };

    // A case's points with the exact values there.
    struct Grid
    {
        explicit Grid (const Case& c) : points (c.points())
        {
            for (const double x : points)
                exact.push_back (c.exact (x));
        }

        std::vector<double> points;
        std::vector<long double> exact;
    };

    std::vector<double> evaluated (const Approximation& approximation, const std::vector<double>& points)
    {
        std::vector<double> results (points.size());
        approximation.evaluate (points.data(), results.data(), (int) points.size());
        return results;
    }

    struct Worst
    {
        double error = 0.0;
        double at = 0.0;
    };

    // The largest error of the results against the exact values, measured as `kind` says; a
    // result that is not finite counts as an infinite error.
    Worst largestError (const Grid& grid, const std::vector<double>& results, ErrorKind kind)
    {
        Worst worst;
        for (size_t i = 0; i < results.size(); ++i)
        {
            const long double f = grid.exact[i];
            const long double difference = fabsl ((long double) results[i] - f);
            const long double scale = kind == ErrorKind::absolute ? 1.0L
                                    : kind == ErrorKind::relative ? fabsl (f)
                                                                  : fmaxl (1.0L, fabsl (f));
            const double error = ! std::isfinite (results[i]) ? INFINITY
                               : difference == 0.0L            ? 0.0
                                                               : (double) (difference / scale);
            if (! (error <= worst.error))
                worst = { error, grid.points[i] };
        }
        return worst;
    }

    std::string describe (const testing::TestParamInfo<Case>& info) { return info.param.name; }
}

class ApproximationWithinItsBound : public testing::TestWithParam<Case> {};

TEST_P (ApproximationWithinItsBound, OnEveryKernelAndNoLooserThanFourTimesTheLargestError)
{
    const auto& c = GetParam();
    const Grid grid (c);
    double largestOnAnyKernel = 0.0;
    double bound = 0.0;

    for (const auto* kernels : SimdKernels::available())
    {
        const auto& approximation = kernels->maths.*c.approximation;
        const auto worst = largestError (grid, evaluated (approximation, grid.points), approximation.bound.kind);

        bound = approximation.bound.largest;
        EXPECT_LE (worst.error, bound) << kernels->name << ": at " << std::hexfloat << worst.at;
        std::printf ("%-26s %-8s largest error %.3g, bound %.3g\n", c.name, kernels->name, worst.error, bound);
        largestOnAnyKernel = std::fmax (largestOnAnyKernel, worst.error);
    }

    EXPECT_GE (largestOnAnyKernel, bound / 4.0) << "the bound is looser than it needs to be";
}

INSTANTIATE_TEST_SUITE_P (Maths, ApproximationWithinItsBound, testing::ValuesIn (cases), describe);

// The control: an error of twice the bound on eight neighbouring points of each grid (a
// millionth of most domains) is found, and found there.
TEST (ApproximationCheck, SeesAnErrorOfTwiceTheBoundOnEightPoints)
{
    for (const auto& c : cases)
    {
        const Grid grid (c);
        const auto& approximation = SimdKernels::best().maths.*c.approximation;
        const auto [largest, kind] = approximation.bound;

        auto results = evaluated (approximation, grid.points);
        const size_t first = grid.points.size() * 5 / 8, last = first + 7;
        for (size_t i = first; i <= last; ++i)
            results[i] += 2.0 * largest * (kind == ErrorKind::absolute ? 1.0
                                         : kind == ErrorKind::relative ? std::abs (results[i])
                                                                      : std::fmax (1.0, std::abs (results[i])));

        const auto worst = largestError (grid, results, kind);
        EXPECT_GT (worst.error, largest) << c.name;
        EXPECT_GE (worst.at, std::fmin (grid.points[first], grid.points[last])) << c.name;
        EXPECT_LE (worst.at, std::fmax (grid.points[first], grid.points[last])) << c.name;
    }
}
