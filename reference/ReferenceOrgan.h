#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// The organ as first written: one voice at a time, one sample at a time, the C library's sin,
// pow, cosh, log and tanh, the overdrive and the output volume in plain loops. Kept unoptimised
// and unchanged as the measure for the engine: same MIDI and parameters in, the same samples
// out within 1e-6.
namespace reference
{
    // Live values, in this order: "bar1" .. "bar9", "perc", "vibrato", "rotary", "drive", "volume".
    struct Parameters
    {
        std::array<std::atomic<float>*, 14> values {};

        std::atomic<float>& bar (int index) const { return *values[(size_t) index]; }
        std::atomic<float>& perc() const          { return *values[9]; }
        std::atomic<float>& vibrato() const       { return *values[10]; }
        std::atomic<float>& rotary() const        { return *values[11]; }
        std::atomic<float>& drive() const         { return *values[12]; }
        std::atomic<float>& volume() const        { return *values[13]; }
    };

    class Organ
    {
    public:
        static constexpr int numVoices = 8;

        explicit Organ (const Parameters& parameters);

        void prepare (double sampleRate);
        void process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int numOutputChannels);
        float getPeak() const noexcept { return peak; }

        juce::Synthesiser synth;

    private:
        struct Memory
        {
            double previousArgument = 0.0;
            double previousAntiderivative = 0.0;
        };

        Parameters parameters;
        std::array<Memory, 2> driveState {};
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> driveGain { 1.0f };
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGain { 1.0f };
        float peak = 0.0f;

        void applyOverdrive (juce::AudioBuffer<float>& buffer);
        void applyOutputVolume (juce::AudioBuffer<float>& buffer, int numChannels);
    };

    // One sample of the overdrive with its memory, as the organ computes it.
    float overdriveSample (float x, float gain, double& previousArgument, double& previousAntiderivative);
}
