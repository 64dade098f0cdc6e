// The engine's inner loops. SimdKernels.cpp includes this file once per instruction set, each
// time inside its own namespace and target region, and the compiler vectorises the plain loops
// below for that instruction set. It includes nothing itself: every header is included before the
// region, so no inline library function is compiled for a wider instruction set than the caller's.
//
// Every result matches the straightforward per-voice, per-sample code: the same double-precision
// phases, the same single-precision operations in the same order (the file is built without
// floating-point contraction), and sines and logarithms that agree with the C library's to about
// one unit in the last place of a double.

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

    using OrganDesign::twoPi;
    constexpr double roundMagic = 6755399441055744.0; // 1.5 x 2^52: x + it - it rounds x to an integer
    constexpr double ln2 = 0.69314718055994530942;

    // sin (twoPi x) for x in [0, 1), the value std::sin (twoPi * x) approximates. Reduced in
    // cycles: x = t + n/2 with n the nearest integer to 2x, so t = x - n/2 is exact, |t| <= 1/4,
    // and sin (twoPi x) = (-1)^n sin (twoPi (t + n e)), where e = 1/2 - pi/twoPi corrects for
    // twoPi being 2 pi rounded to 11 decimals. sin (twoPi t) is an odd polynomial of degree 15
    // (Taylor's to degree 25, Chebyshev-economised on |twoPi t| <= pi/2): off by less than 6e-16,
    // as close as the C library's, so the sines rounded to single precision agree with it.
    [[gnu::always_inline]] inline double sinCycles (double x)
    {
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
    // off by less than 1e-21.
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
    // more, so w is clamped there and the scale 2^k stays a normal number.
    [[gnu::always_inline]] inline double expNonPositive (double w)
    {
        constexpr double invLn2 = 1.4426950408889634074;
        constexpr double ln2Hi = 6.93147180369123816490e-01; // k ln2Hi is exact for |k| < 2^11
        constexpr double ln2Lo = 1.90821492927058770002e-10;

        w = w < -700.0 ? -700.0 : w;
        const double q = w * invLn2 + roundMagic;
        const double k = q - roundMagic;
        const double r = (w - k * ln2Hi) - k * ln2Lo; // |r| <= ln2 / 2

        // Taylor series to degree 13: off by less than 5e-18 on |r| <= 0.35.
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
    // series to s^23 is off by less than 3e-18.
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

    // ln (cosh u) without overflow for any u: |u| + ln (1 + e^(-2|u|)) - ln 2.
    [[gnu::always_inline]] inline double logCosh (double u)
    {
        const double a = u < 0.0 ? -u : u;
        return (a - ln2) + log1pUnit (expNonPositive (-2.0 * a));
    }

    //==============================================================================
    constexpr int maxLanes = RUV_KERNEL_LANES;       // doubles in one vector register
    constexpr int numPartials = OrganDesign::numPartials;
    using OrganDesign::partialRatios;
    using OrganDesign::partialThreshold;
    using OrganDesign::panGain;

    [[gnu::always_inline]] inline bool isPercussive (int partial)
    {
        return partial == OrganDesign::fourFootPartial || partial == OrganDesign::twoAndTwoThirdsPartial;
    }

    constexpr double highestPartialRatio = []
    {
        double highest = 0.0;
        for (const double ratio : partialRatios)
            highest = ratio > highest ? ratio : highest;
        return highest;
    }();

    // Values derived once per render call, the same for every voice.
    struct CallConstants
    {
        float bars[numPartials];
        float perc;
        double vibratoIncrement, panIncrement, vibratoDepth;
        float percussionCoefficient, releaseCoefficient, attackCoefficient;
        double sampleRate;
    };

    float onePoleCoefficient (double seconds, double sampleRate)
    {
        return (float) std::exp (-1.0 / (seconds * sampleRate));
    }

    CallConstants constantsFor (const VoiceSettings& settings)
    {
        using namespace OrganDesign;

        CallConstants c {};
        for (int k = 0; k < numPartials; ++k)
            c.bars[k] = settings.bars[(size_t) k];
        c.perc = settings.perc;
        c.sampleRate = settings.sampleRate;
        c.vibratoIncrement = vibratoRateHz / settings.sampleRate;
        c.panIncrement = (rotarySlowestHz + (rotaryFastestHz - rotarySlowestHz) * settings.rotary) / settings.sampleRate;
        c.vibratoDepth = vibratoDepthOctaves * settings.vibrato;
        c.percussionCoefficient = onePoleCoefficient (percussionSeconds, settings.sampleRate);
        c.releaseCoefficient = onePoleCoefficient (releaseSeconds, settings.sampleRate);
        c.attackCoefficient = onePoleCoefficient (attackSeconds, settings.sampleRate);
        return c;
    }

    // Adds each voice's share (shares[n * lanes + v]) into the channel, voice after voice.
    [[gnu::always_inline]] inline void addVoicesInOrder (float* channel, const float* shares, int start,
                                                         int length, int lanes, int count)
    {
        if (channel == nullptr)
            return;

        float* out = channel + start;
        if (lanes == 1)
        {
            for (int n = 0; n < length; ++n)
                out[n] += shares[n];
            return;
        }

        for (int n = 0; n < length; ++n)
        {
            float sample = out[n];
            for (int v = 0; v < count; ++v)
                sample += shares[n * lanes + v];
            out[n] = sample;
        }
    }

    // One element per voice lane: GCC vector types, or plain numbers for a single voice.
    template <int lanes> struct LaneTypes;
    template <> struct LaneTypes<1> { using Doubles = double; using Floats = float; };
    template <> struct LaneTypes<2> { typedef double Doubles __attribute__ ((vector_size (16))); typedef float Floats __attribute__ ((vector_size (8))); };
    template <> struct LaneTypes<4> { typedef double Doubles __attribute__ ((vector_size (32))); typedef float Floats __attribute__ ((vector_size (16))); };
    template <> struct LaneTypes<8> { typedef double Doubles __attribute__ ((vector_size (64))); typedef float Floats __attribute__ ((vector_size (32))); };

    template <typename Vector, typename Element>
    [[gnu::always_inline]] inline Vector load (const Element* from)
    {
        Vector v;
        __builtin_memcpy (&v, from, sizeof (Vector));
        return v;
    }

    template <typename Vector, typename Element>
    [[gnu::always_inline]] inline void store (Element* to, const Vector& v)
    {
        __builtin_memcpy (to, &v, sizeof (Vector));
    }

    // x - 1 where x >= 1: the oscillators' wrap. For lane vectors the select is done with a bit
    // mask, which every instruction set lowers to whole-register operations.
    [[gnu::always_inline]] inline double wrapCycle (double x)
    {
        return x >= 1.0 ? x - 1.0 : x;
    }

    template <typename Doubles>
    [[gnu::always_inline]] inline Doubles wrapCycle (Doubles x)
    {
        typedef long long Bits __attribute__ ((vector_size (sizeof (Doubles))));
        const Bits whole = (Bits) (x - x + 1.0);        // 1.0 in every lane
        return x - (Doubles) (whole & (Bits) (x >= 1.0));
    }

    // x where x > threshold, else 0, without a branch: the compiler vectorises a loop around this
    // (it did not vectorise the same select written with ?: inside the kernel).
    [[gnu::always_inline]] inline float keepAbove (float x, float threshold)
    {
        const unsigned mask = 0u - (unsigned) (x > threshold);
        return __builtin_bit_cast (float, __builtin_bit_cast (unsigned, x) & mask);
    }

    // A count (of lanes, of samples) as an array extent.
    template <int count>
    constexpr auto extent = static_cast<std::size_t> (count);

    // Voices in lanes: lane v holds voices[v]; lanes past the voice count hold a silent voice.
    template <int lanes>
    struct Lanes
    {
        alignas (64) double phase[numPartials][extent<lanes>];
        alignas (64) double increment[numPartials][extent<lanes>];
        alignas (64) double vibrato[extent<lanes>];
        alignas (64) double pan[extent<lanes>];
        alignas (64) float percussion[extent<lanes>];
        alignas (64) float attack[extent<lanes>];
        alignas (64) float release[extent<lanes>];
        alignas (64) float releaseStep[extent<lanes>]; // 1 while the key is held, else the release coefficient
        alignas (64) float level[extent<lanes>];       // velocity gain x voice level
    };

    template <int lanes>
    void loadLanes (Lanes<lanes>& s, VoiceState* const* voices, int count, const CallConstants& c)
    {
        for (int v = 0; v < count; ++v)
        {
            const auto& voice = *voices[v];
            for (int k = 0; k < numPartials; ++k)
            {
                s.phase[k][v] = voice.partialPhase[(size_t) k];
                s.increment[k][v] = partialRatios[k] * voice.frequency / c.sampleRate;
            }
            s.vibrato[v] = voice.vibratoPhase;
            s.pan[v] = voice.panPhase;
            s.percussion[v] = voice.percussionEnv;
            s.attack[v] = voice.attackLevel;
            s.release[v] = voice.releaseLevel;
            s.releaseStep[v] = voice.keyDown ? 1.0f : c.releaseCoefficient;
            s.level[v] = voice.velocityGain * OrganDesign::voiceLevel;
        }
        for (int v = count; v < lanes; ++v)
            s.releaseStep[v] = 1.0f;
    }

    template <int lanes>
    void storeLanes (const Lanes<lanes>& s, VoiceState* const* voices, int count)
    {
        for (int v = 0; v < count; ++v)
        {
            auto& voice = *voices[v];
            for (int k = 0; k < numPartials; ++k)
                voice.partialPhase[(size_t) k] = s.phase[k][v];
            voice.vibratoPhase = s.vibrato[v];
            voice.panPhase = s.pan[v];
            voice.percussionEnv = s.percussion[v];
            voice.attackLevel = s.attack[v];
            voice.releaseLevel = s.release[v];
        }
    }

    template <bool exact>
    [[gnu::always_inline]] inline double sineOfPhase (double phase)
    {
        if constexpr (exact)
            return std::sin (twoPi * phase);
        else
            return sinCycles (phase);
    }

    // Renders up to `lanes` voices together, a chunk of samples at a time: the recurrences
    // (oscillator phases, envelopes) step sample by sample across the lanes, everything else runs
    // in flat passes over samples and lanes. `exact` takes the C library's sin and pow for phases
    // that may leave [0, 1): the highest notes, whose top partials advance a whole cycle or more
    // per sample, and sample rates too low for the oscillators.
    template <int lanes, bool exact>
    void renderLanes (VoiceState* const* voices, int count, const CallConstants& c,
                      float* left, float* right, int numSamples)
    {
        using Doubles = typename LaneTypes<lanes>::Doubles;
        using Floats = typename LaneTypes<lanes>::Floats;

        Lanes<lanes> s {};
        loadLanes (s, voices, count, c);

        // Partials that add nothing are skipped; their phases still advance.
        bool sounds[numPartials];
        for (int k = 0; k < numPartials; ++k)
            sounds[k] = isPercussive (k) || c.bars[k] > partialThreshold;

        const double vibratoDepth = c.vibratoDepth;
        const float perc = c.perc;

        Doubles vibrato = load<Doubles> (s.vibrato), pan = load<Doubles> (s.pan);
        Floats percussion = load<Floats> (s.percussion), attack = load<Floats> (s.attack);
        Floats release = load<Floats> (s.release);
        const Floats releaseStep = load<Floats> (s.releaseStep), level = load<Floats> (s.level);

        Doubles phase[numPartials], increment[numPartials];
        for (int k = 0; k < numPartials; ++k)
        {
            phase[k] = load<Doubles> (s.phase[k]);
            increment[k] = load<Doubles> (s.increment[k]);
        }

        // Samples per pass: 256 cells of voices x samples, so fewer voices make longer passes.
        constexpr int chunkLength = 256 / lanes;
        constexpr auto chunkExtent = extent<chunkLength>;

        for (int start = 0; start < numSamples; start += chunkLength)
        {
            const int length = numSamples - start < chunkLength ? numSamples - start : chunkLength;
            const int cells = length * lanes;

            // Oscillator phases and envelopes, sample by sample. The partial sum uses the
            // percussion level before this sample's decay, the attack and release levels after
            // this sample's step.
            alignas (64) double vibratoAt[chunkExtent][extent<lanes>], panAt[chunkExtent][extent<lanes>];
            alignas (64) float percussionAt[chunkExtent][extent<lanes>], gainAt[chunkExtent][extent<lanes>];

            for (int n = 0; n < length; ++n)
            {
                vibrato = wrapCycle (vibrato + c.vibratoIncrement);
                store (vibratoAt[n], vibrato);

                pan = wrapCycle (pan + c.panIncrement);
                store (panAt[n], pan);

                store (percussionAt[n], percussion);
                percussion = percussion * c.percussionCoefficient;
                attack = (attack - 1.0f) * c.attackCoefficient + 1.0f;
                release = release * releaseStep;
                store (gainAt[n], attack * (level * release));
            }

            // Vibrato pitch factors and pan positions.
            alignas (64) double pitchAt[chunkExtent][extent<lanes>];
            alignas (64) float panPositionAt[chunkExtent][extent<lanes>];
            {
                const double* vibratoPhase = &vibratoAt[0][0];
                const double* panPhase = &panAt[0][0];
                double* pitch = &pitchAt[0][0];
                float* panPosition = &panPositionAt[0][0];

                if (vibratoDepth == 0.0)
                    for (int j = 0; j < cells; ++j)
                        pitch[j] = 1.0;
                else if constexpr (exact)
                    for (int j = 0; j < cells; ++j)
                        pitch[j] = std::pow (2.0, vibratoDepth * std::sin (twoPi * vibratoPhase[j]));
                else
                    for (int j = 0; j < cells; ++j)
                        pitch[j] = exp2Small (vibratoDepth * sinCycles (vibratoPhase[j]));

                for (int j = 0; j < cells; ++j)
                    panPosition[j] = (float) sineOfPhase<exact> (panPhase[j]) * OrganDesign::panSwing + OrganDesign::panCentre;
            }

            // Partial phases, sample by sample, stored partial by partial.
            alignas (64) double phaseAt[numPartials][chunkExtent][extent<lanes>];

            for (int n = 0; n < length; ++n)
            {
                const auto pitch = load<Doubles> (pitchAt[n]);
                for (int k = 0; k < numPartials; ++k)
                {
                    phase[k] = wrapCycle (phase[k] + pitch * increment[k]);
                    store (phaseAt[k][n], phase[k]);
                }
            }

            // Each voice's sum over its sounding partials, in drawbar order.
            alignas (64) float sumAt[chunkExtent][extent<lanes>] {};
            alignas (64) float sineAt[chunkExtent][extent<lanes>];
            {
                float* sum = &sumAt[0][0];
                float* sine = &sineAt[0][0];
                const float* percussionLevel = &percussionAt[0][0];

                for (int k = 0; k < numPartials; ++k)
                {
                    if (! sounds[k])
                        continue;

                    const double* partialPhase = &phaseAt[k][0][0];
                    for (int j = 0; j < cells; ++j)
                        sine[j] = (float) sineOfPhase<exact> (partialPhase[j]);

                    // One loop for every partial (the compiler vectorised only one of two): on
                    // the partials without percussion its weight is 0 and the amplitude is the bar.
                    const float bar = c.bars[k];
                    const float percussionWeight = isPercussive (k) ? perc : 0.0f;
                    for (int j = 0; j < cells; ++j)
                        sum[j] += sine[j] * keepAbove (bar + percussionLevel[j] * percussionWeight, partialThreshold);
                }
            }

            // Each voice's share of each side, then into the buffer voice after voice, as each
            // voice would add its own signal.
            alignas (64) float leftAt[chunkExtent][extent<lanes>], rightAt[chunkExtent][extent<lanes>];
            {
                const float* sum = &sumAt[0][0];
                const float* gain = &gainAt[0][0];
                const float* panPosition = &panPositionAt[0][0];
                float* leftShare = &leftAt[0][0];
                float* rightShare = &rightAt[0][0];

                for (int j = 0; j < cells; ++j)
                {
                    const float y = sum[j] * gain[j];
                    leftShare[j] = (1.0f - panPosition[j]) * y * panGain;
                    rightShare[j] = y * panPosition[j] * panGain;
                }
            }

            addVoicesInOrder (left, &leftAt[0][0], start, length, lanes, count);
            addVoicesInOrder (right, &rightAt[0][0], start, length, lanes, count);
        }

        store (s.vibrato, vibrato);
        store (s.pan, pan);
        store (s.percussion, percussion);
        store (s.attack, attack);
        store (s.release, release);
        for (int k = 0; k < numPartials; ++k)
            store (s.phase[k], phase[k]);

        storeLanes (s, voices, count);
    }

    // Whether every phase of these voices stays in [0, 1) for the whole call: each starts there,
    // and no increment (with the vibrato's widest pitch factor) reaches a whole cycle. The 0.1 %
    // margin covers the rounding of the pitch factor and of the increments (parts in 1e16) many
    // times over; it only sends notes within 0.1 % of the limit to the exact path.
    bool phasesStayInFirstCycle (VoiceState* const* voices, int count, const CallConstants& c)
    {
        const double widestPitch = std::pow (2.0, std::abs (c.vibratoDepth)) * 1.001;
        if (! (c.vibratoIncrement < 1.0 && c.panIncrement < 1.0))
            return false;

        for (int v = 0; v < count; ++v)
        {
            const auto& voice = *voices[v];
            if (! (highestPartialRatio * voice.frequency / c.sampleRate * widestPitch < 1.0))
                return false;
            if (! (voice.vibratoPhase < 1.0 && voice.panPhase < 1.0))
                return false;
            for (const double phase : voice.partialPhase)
                if (! (phase < 1.0))
                    return false;
        }
        return true;
    }

    template <int lanes>
    void renderGroup (VoiceState* const* voices, int count, const CallConstants& c,
                      float* left, float* right, int numSamples)
    {
        if (phasesStayInFirstCycle (voices, count, c))
            renderLanes<lanes, false> (voices, count, c, left, right, numSamples);
        else
            renderLanes<lanes, true> (voices, count, c, left, right, numSamples);
    }

    void renderVoices (VoiceState* const* voices, int numVoices, const VoiceSettings& settings,
                       float* left, float* right, int numSamples)
    {
        if (numVoices <= 0 || numSamples <= 0)
            return;

        const auto c = constantsFor (settings);

        // Groups of as many voices as one register holds lanes of doubles, in order; the last
        // group's lane count is the next power of two, so the cost follows the number of
        // sounding voices.
        for (int first = 0; first < numVoices; first += maxLanes)
        {
            const int count = numVoices - first < maxLanes ? numVoices - first : maxLanes;
            auto* group = voices + first;

            if (count == 1)                       renderGroup<1> (group, count, c, left, right, numSamples);
            else if (count == 2 || maxLanes == 2) renderGroup<2> (group, count, c, left, right, numSamples);
            else if (count <= 4 || maxLanes == 4) renderGroup<4> (group, count, c, left, right, numSamples);
            else                                  renderGroup<8> (group, count, c, left, right, numSamples);
        }
    }

    //==============================================================================
    constexpr int overdriveChunk = 64;

    // One channel of the biased tanh stage with first-order antiderivative anti-aliasing:
    // u = x g + bias, F = ln cosh u, y = (F - F_prev) / (u - u_prev), or the tanh of the midpoint
    // where u barely moved; out = compensation x (y - tanh (bias)).
    template <bool ramp>
    void overdrive (float* samples, int numSamples, float steadyGain, float steadyCompensation,
                    const float* gains, const float* compensations, double tanhOfBias, Overdrive::Memory& memory)
    {
        for (int start = 0; start < numSamples; start += overdriveChunk)
        {
            const int length = numSamples - start < overdriveChunk ? numSamples - start : overdriveChunk;
            float* x = samples + start;

            // Arguments and antiderivatives, each with the previous sample's in front.
            alignas (64) double u[overdriveChunk + 1], F[overdriveChunk + 1];
            u[0] = memory.previousArgument;
            F[0] = memory.previousAntiderivative;

            for (int i = 0; i < length; ++i)
            {
                const float gain = ramp ? gains[start + i] : steadyGain;
                u[i + 1] = (double) x[i] * (double) gain + Overdrive::bias;
                F[i + 1] = logCosh (u[i + 1]);
            }

            alignas (64) double shaped[overdriveChunk];
            int barelyMoved = 0;

            for (int i = 0; i < length; ++i)
            {
                const double delta = u[i + 1] - u[i];
                const bool small = (delta < 0.0 ? -delta : delta) < Overdrive::adaaTolerance;
                shaped[i] = (F[i + 1] - F[i]) / delta;
                barelyMoved |= small ? 1 : 0;
            }

            if (barelyMoved != 0)
            {
                for (int i = 0; i < length; ++i)
                {
                    const double delta = u[i + 1] - u[i];
                    if (std::abs (delta) < Overdrive::adaaTolerance)
                        shaped[i] = std::tanh ((u[i] + u[i + 1]) * 0.5);
                }
            }

            for (int i = 0; i < length; ++i)
            {
                const float compensation = ramp ? compensations[start + i] : steadyCompensation;
                x[i] = compensation * (float) (shaped[i] - tanhOfBias);
            }

            memory.previousArgument = u[length];
            memory.previousAntiderivative = F[length];
        }
    }

    void overdriveSteady (float* samples, int numSamples, float gain, float compensation,
                          double tanhOfBias, Overdrive::Memory& memory)
    {
        overdrive<false> (samples, numSamples, gain, compensation, nullptr, nullptr, tanhOfBias, memory);
    }

    void overdriveRamp (float* samples, int numSamples, const float* gains, const float* compensations,
                        double tanhOfBias, Overdrive::Memory& memory)
    {
        overdrive<true> (samples, numSamples, 0.0f, 0.0f, gains, compensations, tanhOfBias, memory);
    }
}
