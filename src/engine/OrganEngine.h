#pragma once

#include "engine/OrganSynth.h"
#include "engine/OutputGainStage.h"
#include "engine/OverdriveStage.h"
#include "engine/ParameterSnapshot.h"

#include <juce_audio_basics/juce_audio_basics.h>


// The organ's sound, free of the plug-in wrapper: MIDI in, stereo out. Eight voices with
// stealing, then the overdrive and the smoothed output volume, and the block's peak level.
class OrganEngine
{
public:
    // The live value of every parameter row; the engine keeps the pointers, not the values.
    explicit OrganEngine (const Params::LiveValues& live);

    // Passes the rate to the voices (stopping them when it changes), sets the 20 ms ramps and
    // clears the overdrive's memory.
    void prepare (double sampleRate);

    // Silences the voices and ends every ramp at its target: the next block plays as a freshly
    // prepared engine's would.
    void reset();

    // Renders one block into the buffer from the MIDI events in it (positions within the
    // block). The volume applies to the first numOutputChannels channels.
    void process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int numOutputChannels);

    // Peak magnitude of the last block's output, linear (1.0 = full scale).
    float getPeak() const noexcept { return peak; }

    // The kernels the engine runs: the widest the CPU has, unless a test or benchmark chooses.
    void setKernels (const SimdKernels::Kernels& kernels) noexcept;
    const SimdKernels::Kernels& getKernels() const noexcept { return synth.getKernels(); }

private:
    Params::LiveValues live; // the synthesiser and its voices keep a reference to it
    OrganSynth synth;
    OverdriveStage overdrive;
    OutputGainStage outputGain;
    float peak = 0.0f;
};
