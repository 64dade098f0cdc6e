// Voices in lanes: the vector types, loads and stores, branch-free selects, and the copy of the
// voices' state into lanes and back. Included by SimdKernels.cpp once per instruction set, after
// SimdKernelMaths.inl; it includes nothing itself.

namespace
{
    constexpr int maxLanes = RUV_KERNEL_LANES; // doubles in one vector register
    constexpr int numPartials = OrganDesign::numPartials;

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

    // Doubles rounded to floats, under wasm SIMD: clang for WebAssembly rounds a vector of doubles
    // lane by lane (extract, round, insert), so each pair becomes one f32x4.demote_zero_f64x2 and
    // two are put side by side; the empty asm statements keep clang from merging them back into
    // the lane-by-lane form.
#if defined (__wasm_simd128__)
    [[gnu::always_inline]] inline void narrowToFloats (const double* from, float* to, int count)
    {
        typedef double Pair __attribute__ ((vector_size (16)));
        typedef float Quad __attribute__ ((vector_size (16)));
        const Pair zero {};
        int j = 0;
        for (; j + 4 <= count; j += 4)
        {
            Quad low = __builtin_convertvector (__builtin_shufflevector (load<Pair> (from + j), zero, 0, 1, 2, 3), Quad);
            Quad high = __builtin_convertvector (__builtin_shufflevector (load<Pair> (from + j + 2), zero, 0, 1, 2, 3), Quad);
            __asm__ ("" : "+r" (low));
            __asm__ ("" : "+r" (high));
            store (to + j, (Quad) __builtin_shufflevector (low, high, 0, 1, 4, 5));
        }
        for (; j < count; ++j)
            to[j] = (float) from[j];
    }
#endif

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
    void loadLanes (Lanes<lanes>& s, VoiceState* const* voices, int count, double sampleRate,
                    float releaseCoefficient)
    {
        for (int v = 0; v < count; ++v)
        {
            const auto& voice = *voices[v];
            for (int k = 0; k < numPartials; ++k)
            {
                s.phase[k][v] = voice.partialPhase[(size_t) k];
                s.increment[k][v] = OrganDesign::partialRatios[k] * voice.frequency / sampleRate;
            }
            s.vibrato[v] = voice.vibratoPhase;
            s.pan[v] = voice.panPhase;
            s.percussion[v] = voice.percussionEnv;
            s.attack[v] = voice.attackLevel;
            s.release[v] = voice.releaseLevel;
            s.releaseStep[v] = voice.keyDown ? 1.0f : releaseCoefficient;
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
}
