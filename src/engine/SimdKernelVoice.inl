// The voice kernel: sounding voices rendered together, as many per vector register as it holds
// lanes of doubles. Included by SimdKernels.cpp once per instruction set, after
// SimdKernelMaths.inl and SimdKernelLanes.inl; it includes nothing itself.
//
// Every result matches the straightforward per-voice, per-sample code: the same double-precision
// phases, the same single-precision operations in the same order (the file is built without
// floating-point contraction), except for the sine and the vibrato's 2^x, which are the
// kernels' own (SimdKernelMaths.inl) and stay within their declared bounds of the C library's.

namespace
{
    template <bool exact>
    [[gnu::always_inline]] inline double sineOfPhase (double phase)
    {
        if constexpr (exact)
            return std::sin (OrganDesign::twoPi * phase);
        else
            return sinCycles (phase);
    }

    // The sines of the phases, rounded to floats. Under wasm SIMD the rounding is a pass of its own
    // (narrowToFloats): rounded inside the sine loop, lane by lane, it made the voice kernel about
    // a quarter slower in Chromium (44 against 35 us of CPU for a 128-frame block of eight
    // voices). Elsewhere the compilers vectorise the one loop at the register's width.
    template <bool exact>
    [[gnu::always_inline]] inline void sinesOfPhases (const double* phases, double* sinesBeforeRounding,
                                                      float* sines, int count)
    {
#if defined (__wasm_simd128__)
        for (int j = 0; j < count; ++j)
            sinesBeforeRounding[j] = sineOfPhase<exact> (phases[j]);
        narrowToFloats (sinesBeforeRounding, sines, count);
#else
        (void) sinesBeforeRounding;
        for (int j = 0; j < count; ++j)
            sines[j] = (float) sineOfPhase<exact> (phases[j]);
#endif
    }

    // What steps sample by sample, held in vector registers across a render call: the
    // oscillator phases and envelopes, with the per-voice values they step by.
    template <int lanes>
    struct Recurrences
    {
        using Doubles = typename LaneTypes<lanes>::Doubles;
        using Floats = typename LaneTypes<lanes>::Floats;

        Doubles vibrato, pan;
        Floats percussion, attack, release;
        Floats releaseStep, level;
        Doubles phase[numPartials], increment[numPartials];
    };

    template <int lanes>
    [[gnu::always_inline]] inline Recurrences<lanes> loadRecurrences (const Lanes<lanes>& s)
    {
        using R = Recurrences<lanes>;
        R r;
        r.vibrato = load<typename R::Doubles> (s.vibrato);
        r.pan = load<typename R::Doubles> (s.pan);
        r.percussion = load<typename R::Floats> (s.percussion);
        r.attack = load<typename R::Floats> (s.attack);
        r.release = load<typename R::Floats> (s.release);
        r.releaseStep = load<typename R::Floats> (s.releaseStep);
        r.level = load<typename R::Floats> (s.level);
        for (int k = 0; k < numPartials; ++k)
        {
            r.phase[k] = load<typename R::Doubles> (s.phase[k]);
            r.increment[k] = load<typename R::Doubles> (s.increment[k]);
        }
        return r;
    }

    template <int lanes>
    [[gnu::always_inline]] inline void storeRecurrences (const Recurrences<lanes>& r, Lanes<lanes>& s)
    {
        store (s.vibrato, r.vibrato);
        store (s.pan, r.pan);
        store (s.percussion, r.percussion);
        store (s.attack, r.attack);
        store (s.release, r.release);
        for (int k = 0; k < numPartials; ++k)
            store (s.phase[k], r.phase[k]);
    }

    // One chunk of samples for every lane, each step's results feeding the next: [n][v] is
    // sample n of the chunk in lane v, so a flat pass over n * lanes + v covers the chunk.
    template <int lanes>
    struct Chunk
    {
        // 256 cells of voices x samples, so fewer voices make longer chunks.
        static constexpr int length = 256 / lanes;
        static constexpr auto samples = extent<length>;
        static constexpr auto voices = extent<lanes>;

        alignas (64) double vibratoPhase[samples][voices], panPhase[samples][voices];
        alignas (64) float percussion[samples][voices], gain[samples][voices];
        alignas (64) double pitch[samples][voices];
        alignas (64) float panPosition[samples][voices];
        alignas (64) double partialPhase[numPartials][samples][voices];
        alignas (64) double sineBeforeRounding[samples][voices];
        alignas (64) float sum[samples][voices], sine[samples][voices];
        alignas (64) float left[samples][voices], right[samples][voices];
    };

    // Oscillator phases and envelopes, sample by sample. The partial sum uses the percussion
    // level before this sample's decay, the attack and release levels after this sample's step.
    template <int lanes>
    [[gnu::always_inline]] inline void stepRecurrences (Recurrences<lanes>& r, const VoiceConstants& c,
                                                        int length, Chunk<lanes>& at)
    {
        for (int n = 0; n < length; ++n)
        {
            r.vibrato = wrapCycle (r.vibrato + c.vibratoIncrement);
            store (at.vibratoPhase[n], r.vibrato);

            r.pan = wrapCycle (r.pan + c.panIncrement);
            store (at.panPhase[n], r.pan);

            store (at.percussion[n], r.percussion);
            r.percussion = r.percussion * c.percussionCoefficient;
            r.attack = (r.attack - 1.0f) * c.attackCoefficient + 1.0f;
            r.release = r.release * r.releaseStep;
            store (at.gain[n], r.attack * (r.level * r.release));
        }
    }

    // Vibrato pitch factors and pan positions.
    template <int lanes, bool exact>
    [[gnu::always_inline]] inline void pitchAndPan (const VoiceConstants& c, int cells, Chunk<lanes>& at)
    {
        using namespace OrganDesign;

        const double vibratoDepth = c.vibratoDepth;
        const double* vibratoPhase = &at.vibratoPhase[0][0];
        const double* panPhase = &at.panPhase[0][0];
        double* pitch = &at.pitch[0][0];
        float* panPosition = &at.panPosition[0][0];

        if (vibratoDepth == 0.0)
            for (int j = 0; j < cells; ++j)
                pitch[j] = 1.0;
        else if constexpr (exact)
            for (int j = 0; j < cells; ++j)
                pitch[j] = std::pow (2.0, vibratoDepth * std::sin (twoPi * vibratoPhase[j]));
        else
            for (int j = 0; j < cells; ++j)
                pitch[j] = exp2Small (vibratoDepth * sinCycles (vibratoPhase[j]));

        sinesOfPhases<exact> (panPhase, &at.sineBeforeRounding[0][0], panPosition, cells);
        for (int j = 0; j < cells; ++j)
            panPosition[j] = panPosition[j] * panSwing + panCentre;
    }

    // Partial phases, sample by sample, stored partial by partial.
    template <int lanes>
    [[gnu::always_inline]] inline void partialPhases (Recurrences<lanes>& r, int length, Chunk<lanes>& at)
    {
        for (int n = 0; n < length; ++n)
        {
            const auto pitch = load<typename Recurrences<lanes>::Doubles> (at.pitch[n]);
            for (int k = 0; k < numPartials; ++k)
            {
                r.phase[k] = wrapCycle (r.phase[k] + pitch * r.increment[k]);
                store (at.partialPhase[k][n], r.phase[k]);
            }
        }
    }

    // Each voice's sum over its sounding partials, in drawbar order.
    template <int lanes, bool exact>
    [[gnu::always_inline]] inline void partialSums (const VoiceConstants& c, int cells, Chunk<lanes>& at)
    {
        using OrganDesign::partialThreshold;

        float* sum = &at.sum[0][0];
        double* sineBeforeRounding = &at.sineBeforeRounding[0][0];
        float* sine = &at.sine[0][0];
        const float* percussionLevel = &at.percussion[0][0];

        for (int j = 0; j < cells; ++j)
            sum[j] = 0.0f;

        for (int k = 0; k < numPartials; ++k)
        {
            if (! c.sounds[k])
                continue;

            const double* partialPhase = &at.partialPhase[k][0][0];
            sinesOfPhases<exact> (partialPhase, sineBeforeRounding, sine, cells);

            // One loop for every partial (the compiler vectorised only one of two): on the
            // partials without percussion its weight is 0 and the amplitude is the bar.
            const float bar = c.bars[k];
            const float percussionWeight = OrganDesign::isPercussive (k) ? c.perc : 0.0f;
            for (int j = 0; j < cells; ++j)
                sum[j] += sine[j] * keepAbove (bar + percussionLevel[j] * percussionWeight, partialThreshold);
        }
    }

    // Each voice's share of each side.
    template <int lanes>
    [[gnu::always_inline]] inline void panShares (int cells, Chunk<lanes>& at)
    {
        using OrganDesign::panGain;

        const float* sum = &at.sum[0][0];
        const float* gain = &at.gain[0][0];
        const float* panPosition = &at.panPosition[0][0];
        float* leftShare = &at.left[0][0];
        float* rightShare = &at.right[0][0];

        for (int j = 0; j < cells; ++j)
        {
            const float y = sum[j] * gain[j];
            leftShare[j] = (1.0f - panPosition[j]) * y * panGain;
            rightShare[j] = y * panPosition[j] * panGain;
        }
    }

    // Renders up to `lanes` voices together, a chunk of samples at a time: the recurrences
    // (oscillator phases, envelopes) step sample by sample across the lanes, everything else runs
    // in flat passes over samples and lanes. `exact` takes the C library's sin and pow for phases
    // that may leave [0, 1): the highest notes, whose top partials advance a whole cycle or more
    // per sample, and sample rates too low for the oscillators.
    template <int lanes, bool exact>
    void renderLanes (VoiceState* const* voices, int count, const VoiceConstants& c,
                      float* left, float* right, int numSamples)
    {
        Lanes<lanes> s {};
        loadLanes (s, voices, count, c.sampleRate, c.releaseCoefficient);
        auto r = loadRecurrences (s);

        constexpr int chunkLength = Chunk<lanes>::length;

        for (int start = 0; start < numSamples; start += chunkLength)
        {
            const int length = numSamples - start < chunkLength ? numSamples - start : chunkLength;
            const int cells = length * lanes;
            Chunk<lanes> at;

            stepRecurrences (r, c, length, at);
            pitchAndPan<lanes, exact> (c, cells, at);
            partialPhases (r, length, at);
            partialSums<lanes, exact> (c, cells, at);
            panShares (cells, at);

            // Into the buffer voice after voice, as each voice would add its own signal.
            addVoicesInOrder (left, &at.left[0][0], start, length, lanes, count);
            addVoicesInOrder (right, &at.right[0][0], start, length, lanes, count);
        }

        storeRecurrences (r, s);
        storeLanes (s, voices, count);
    }

    constexpr double highestPartialRatio = []
    {
        double highest = 0.0;
        for (const double ratio : OrganDesign::partialRatios)
            highest = ratio > highest ? ratio : highest;
        return highest;
    }();

    // Whether every phase of these voices stays in [0, 1) for the whole call: each starts there,
    // and no increment (with the vibrato's widest pitch factor) reaches a whole cycle. The 0.1 %
    // margin covers the rounding of the pitch factor and of the increments (parts in 1e16) many
    // times over; it only sends notes within 0.1 % of the limit to the exact path.
    bool phasesStayInFirstCycle (VoiceState* const* voices, int count, const VoiceConstants& c)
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
    void renderGroup (VoiceState* const* voices, int count, const VoiceConstants& c,
                      float* left, float* right, int numSamples)
    {
        if (phasesStayInFirstCycle (voices, count, c))
            renderLanes<lanes, false> (voices, count, c, left, right, numSamples);
        else
            renderLanes<lanes, true> (voices, count, c, left, right, numSamples);
    }

    void renderVoices (VoiceState* const* voices, int numVoices, const VoiceConstants& constants,
                       float* left, float* right, int numSamples)
    {
        if (numVoices <= 0 || numSamples <= 0)
            return;

        // A copy of our own: the compiler then knows no store to the output or the voices
        // changes it, and keeps it in registers through the sample loop.
        const VoiceConstants c = constants;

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
}
