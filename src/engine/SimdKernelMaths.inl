// The kernels' own sine, exponentials and logarithms, built from multiply-adds so that they
// vectorise. SimdKernels.cpp includes this file once per instruction set, inside that set's
// namespace and target region; it includes nothing itself, so no inline library function is
// compiled for a wider instruction set than its caller's (ErrorBound and OrganDesign come from
// the headers SimdKernels.cpp includes first).
//
// Each approximation declares the largest error it makes over its domain (its ...Bound); the
// tests hold every compiled copy to exactly that number against the C library.

namespace
{
    [[gnu::always_inline]] inline double mulAdd (double a, double b, double c)
    {
#if RUV_KERNEL_HAS_FMA
        return __builtin_fma (a, b, c);
#else
        return a * b + c;
#endif
    }

    [[gnu::always_inline]] inline double withSignOfParity (double value, double roundedWithMagic)
    {
        // Adding 1.5 x 2^52 leaves the rounded integer in the low mantissa bits: bit 0 is its parity.
        const auto parity = __builtin_bit_cast (unsigned long long, roundedWithMagic) << 63;
        return __builtin_bit_cast (double, __builtin_bit_cast (unsigned long long, value) ^ parity);
    }

    constexpr double roundMagic = 6755399441055744.0; // 1.5 x 2^52: x + it - it rounds x to an integer
    constexpr double ln2 = 0.69314718055994530942;

    // sin (twoPi x) for x in [0, 1), with the organ's twoPi: the value std::sin (twoPi * x)
    // approximates. Reduced in cycles: x = t + n/2 with n the nearest integer to 2x, so
    // t = x - n/2 is exact, |t| <= 1/4, and sin (twoPi x) = (-1)^n sin (twoPi (t + n e)), where
    // e = 1/2 - pi/twoPi corrects for twoPi being 2 pi rounded to 11 decimals. sin (twoPi t) is an
    // odd polynomial of degree 15 (Taylor's to degree 25, Chebyshev-economised on
    // |twoPi t| <= pi/2), within a few units in the last place of the C library's sine, so the
    // sines rounded to single precision almost always round as the library's do. Absolute error:
    constexpr ErrorBound sinCyclesBound { 6e-16, ErrorKind::absolute };

    [[gnu::always_inline]] inline double sinCycles (double x)
    {
        static_assert (OrganDesign::twoPi == 6.28318530718, "e below is 1/2 - pi/twoPi for this twoPi");
        constexpr double e = 3.291691984221299e-14;

        const double q = mulAdd (x, 2.0, roundMagic);
        const double n = q - roundMagic;
        const double t = mulAdd (n, e, mulAdd (n, -0.5, x));
        const double t2 = t * t;

        double p = -0.6909330342696;
        p = mulAdd (p, t2, 3.8169967608135975);
        p = mulAdd (p, t2, -15.094471554065047);
        p = mulAdd (p, t2, 42.0586883024273);
        p = mulAdd (p, t2, -76.7058596474285);
        p = mulAdd (p, t2, 81.60524927505215);
        p = mulAdd (p, t2, -41.341702240403244);
        p = mulAdd (p, t2, 6.283185307179994);

        return withSignOfParity (p * t, q);
    }

    // 2^t for |t| <= 0.01 (the vibrato's pitch factor): Taylor series of e^(t ln 2) to degree 7,
    // whose truncation error (under 1e-21) is far below the rounding. Relative error:
    constexpr ErrorBound exp2SmallBound { 2e-16, ErrorKind::relative };

    [[gnu::always_inline]] inline double exp2Small (double t)
    {
        const double u = t * ln2;
        double p = 1.0 / 5040.0;
        p = mulAdd (p, u, 1.0 / 720.0);
        p = mulAdd (p, u, 1.0 / 120.0);
        p = mulAdd (p, u, 1.0 / 24.0);
        p = mulAdd (p, u, 1.0 / 6.0);
        p = mulAdd (p, u, 0.5);
        p = mulAdd (p, u, 1.0);
        return mulAdd (p, u, 1.0);
    }

    // e^w for w <= 0. Below -700 the result (under 1e-304) only ever meets numbers near 350 or
    // more, so w is clamped there and the scale 2^k stays a normal number: e^-700 stands for every
    // smaller value. Relative error from -700 to 0, and absolute error below -700:
    constexpr double expNonPositiveClamp = -700.0;
    constexpr ErrorBound expNonPositiveBound { 3e-16, ErrorKind::relative };
    constexpr ErrorBound expNonPositiveClampedBound { 1e-304, ErrorKind::absolute };

    [[gnu::always_inline]] inline double expNonPositive (double w)
    {
        constexpr double invLn2 = 1.4426950408889634074;
        constexpr double ln2Hi = 6.93147180369123816490e-01; // k ln2Hi is exact for |k| < 2^11
        constexpr double ln2Lo = 1.90821492927058770002e-10;

        w = w < expNonPositiveClamp ? expNonPositiveClamp : w;
        const double q = w * invLn2 + roundMagic;
        const double k = q - roundMagic;
        const double r = (w - k * ln2Hi) - k * ln2Lo; // |r| <= ln2 / 2

        // Taylor series to degree 13: truncation error under 5e-18 on |r| <= 0.35.
        double p = 1.0 / 6227020800.0;
        p = mulAdd (p, r, 1.0 / 479001600.0);
        p = mulAdd (p, r, 1.0 / 39916800.0);
        p = mulAdd (p, r, 1.0 / 3628800.0);
        p = mulAdd (p, r, 1.0 / 362880.0);
        p = mulAdd (p, r, 1.0 / 40320.0);
        p = mulAdd (p, r, 1.0 / 5040.0);
        p = mulAdd (p, r, 1.0 / 720.0);
        p = mulAdd (p, r, 1.0 / 120.0);
        p = mulAdd (p, r, 1.0 / 24.0);
        p = mulAdd (p, r, 1.0 / 6.0);
        p = mulAdd (p, r, 0.5);
        p = mulAdd (p, r, 1.0);
        p = mulAdd (p, r, 1.0);

        const long long kInt = __builtin_bit_cast (long long, q) - __builtin_bit_cast (long long, roundMagic);
        const double scale = __builtin_bit_cast (double, (unsigned long long) (kInt + 1023) << 52);
        return p * scale;
    }

    // ln (1 + e) for e in [0, 1]. Above sqrt(2) - 1 it is ln 2 + ln (1 + (e - 1) / 2), so the
    // argument f of 2 atanh (f / (2 + f)) = ln (1 + f) stays within |s| <= 0.172, where the
    // series to s^23 has a truncation error under 3e-18. Relative error (largest just above the
    // switch, where the result, 0.35, is half the rounded ln 2 it is built on):
    constexpr ErrorBound log1pUnitBound { 6e-16, ErrorKind::relative };

    [[gnu::always_inline]] inline double log1pUnit (double e)
    {
        const bool upper = e > 0.41421356237309504880;
        const double f = upper ? (e - 1.0) * 0.5 : e;
        const double s = f / (2.0 + f);
        const double s2 = s * s;

        double p = 1.0 / 23.0;
        p = mulAdd (p, s2, 1.0 / 21.0);
        p = mulAdd (p, s2, 1.0 / 19.0);
        p = mulAdd (p, s2, 1.0 / 17.0);
        p = mulAdd (p, s2, 1.0 / 15.0);
        p = mulAdd (p, s2, 1.0 / 13.0);
        p = mulAdd (p, s2, 1.0 / 11.0);
        p = mulAdd (p, s2, 1.0 / 9.0);
        p = mulAdd (p, s2, 1.0 / 7.0);
        p = mulAdd (p, s2, 1.0 / 5.0);
        p = mulAdd (p, s2, 1.0 / 3.0);
        p = mulAdd (p, s2, 1.0);

        return mulAdd (2.0 * s, p, upper ? ln2 : 0.0);
    }

    // ln (cosh u) without overflow for any u: |u| + ln (1 + e^(-2|u|)) - ln 2. Near u = 0 the
    // sum cancels to about u^2 / 2, so the error is absolute up to 1 and relative beyond:
    constexpr ErrorBound logCoshBound { 4e-16, ErrorKind::absoluteUpToOne };

    [[gnu::always_inline]] inline double logCosh (double u)
    {
        const double a = u < 0.0 ? -u : u;
        return (a - ln2) + log1pUnit (expNonPositive (-2.0 * a));
    }

    // An approximation over an array, compiled as the kernels compile it, for the tests.
    template <double (*approximation) (double)>
    void overArray (const double* arguments, double* results, int count)
    {
        for (int i = 0; i < count; ++i)
            results[i] = approximation (arguments[i]);
    }
}
