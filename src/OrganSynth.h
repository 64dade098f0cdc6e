#pragma once

#include "OrganVoice.h"
#include "SimdKernels.h"
#include "StealingSynthesiser.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The framework's synthesiser (MIDI splitting, voice allocation), stealing without allocating,
// with the organ's voices rendered together: each sub-block reads the voice parameters once and
// passes every sounding voice to the kernels at once.
class OrganSynth : public StealingSynthesiser
{
public:
    static constexpr int numVoices = 8;

    explicit OrganSynth (const VoiceParameters& parameters);

    // Passes the rate to the synthesiser and its voices (stopping them when it changes).
    void prepare (double rate);

    // Renders the block's voices from its MIDI (positions within the block) into the buffer.
    // Returns whether any voice added to it; without a usable sample rate none does.
    bool render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);

    // The kernels every voice renders with, alone or together.
    void setKernels (const SimdKernels::Kernels& kernelsToUse) noexcept;
    const SimdKernels::Kernels& getKernels() const noexcept { return *kernels; }

protected:
    using juce::Synthesiser::renderVoices;
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

private:
    const VoiceParameters& parameters;
    std::array<OrganVoice*, numVoices> organVoices {};
    std::array<OrganVoice*, numVoices> soundingVoices {};
    std::array<VoiceState*, numVoices> soundingStates {};
    const SimdKernels::Kernels* kernels = &SimdKernels::best();
    bool voicesRendered = false;
};
