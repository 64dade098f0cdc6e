#pragma once

#include "OrganSynth.h"
#include "OutputGainStage.h"
#include "OverdriveStage.h"
#include "ParameterTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// Live values the engine reads: the voices' twelve, then the drive and the volume (decibels).
struct EngineParameters
{
    VoiceParameters voices;
    std::atomic<float>* drive = nullptr;
    std::atomic<float>* volume = nullptr;

    // Every row's live value, given in the parameter table's order.
    static EngineParameters fromTable (const std::array<std::atomic<float>*, Params::count>& live);
};

// The organ's sound, free of the plug-in wrapper: MIDI in, stereo out. Eight voices with
// stealing, then the overdrive and the smoothed output volume, and the block's peak level.
class OrganEngine
{
public:
    explicit OrganEngine (const EngineParameters& parameters);

    // Passes the rate to the voices (stopping them when it changes), sets the 20 ms ramps and
    // clears the overdrive's memory.
    void prepare (double sampleRate);

    // Renders one block into the buffer from the MIDI events in it (positions within the
    // block). The volume applies to the first numOutputChannels channels.
    void process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int numOutputChannels);

    // Peak magnitude of the last block's output, linear (1.0 = full scale).
    float getPeak() const noexcept { return peak; }

    // The kernels the engine runs: the widest the CPU has, unless a test or benchmark chooses.
    void setKernels (const SimdKernels::Kernels& kernels) noexcept;
    const SimdKernels::Kernels& getKernels() const noexcept { return synth.getKernels(); }

    juce::Synthesiser& getSynthesiser() noexcept { return synth; }

private:
    EngineParameters parameters; // the voices keep a reference to parameters.voices
    OrganSynth synth;
    OverdriveStage overdrive;
    OutputGainStage outputGain;
    float peak = 0.0f;
};
