#pragma once

#include "OrganVoice.h"
#include "SimdKernels.h"
#include "StealingSynthesiser.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The framework's synthesiser (MIDI splitting, voice allocation), stealing without allocating,
// with the organ's voices rendered together: each sub-block passes every sounding voice to the
// kernels at once.
class OrganSynth : public StealingSynthesiser
{
public:
    static constexpr int numVoices = 8;

    explicit OrganSynth (VoiceParameters& parameters);

    void setKernels (const SimdKernels::Kernels& kernelsToUse) noexcept { kernels = &kernelsToUse; }
    const SimdKernels::Kernels& getKernels() const noexcept { return *kernels; }

    // Whether any voice added to the buffer since the last call; a block in which none did is
    // silent before the effect stages.
    bool takeVoicesRendered() noexcept;

protected:
    using juce::Synthesiser::renderVoices;
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

private:
    std::array<OrganVoice*, numVoices> organVoices {};
    std::array<OrganVoice*, numVoices> soundingVoices {};
    std::array<VoiceState*, numVoices> soundingStates {};
    const SimdKernels::Kernels* kernels = &SimdKernels::best();
    bool voicesRendered = false;
};
