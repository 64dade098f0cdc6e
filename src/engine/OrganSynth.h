#pragma once

#include "engine/OrganDesign.h"
#include "engine/OrganVoice.h"
#include "engine/ParameterSnapshot.h"
#include "engine/SimdKernels.h"
#include "engine/StageBlock.h"
#include "engine/StealingSynthesiser.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The first stage: the framework's synthesiser (MIDI splitting, voice allocation), stealing
// without allocating, with the organ's voices rendered together: each sub-block between MIDI
// events reads the live values once and passes every sounding voice to the kernels at once.
class OrganSynth : public StealingSynthesiser
{
public:
    static constexpr int numVoices = OrganDesign::numVoices;

    explicit OrganSynth (const Params::LiveValues& live);

    // Passes the rate to the synthesiser and its voices (stopping them when it changes).
    void prepare (double newRate);

    // Silences every voice at once and lets go of the pedals: the next block plays as a freshly
    // prepared synthesiser's would.
    void reset();

    // Adds the block's voices, played from its MIDI (positions within the block), into its
    // buffer. The block stays silent unless a voice added to it; without a usable sample rate
    // none does.
    void process (StageBlock& block);

    // The kernels every voice renders with, alone or together.
    void setKernels (const SimdKernels::Kernels& kernelsToUse) noexcept;
    const SimdKernels::Kernels& getKernels() const noexcept { return *kernels; }

protected:
    using juce::Synthesiser::renderVoices;
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

private:
    const Params::LiveValues& live;
    std::array<OrganVoice*, numVoices> organVoices {};
    std::array<OrganVoice*, numVoices> soundingVoices {};
    std::array<VoiceState*, numVoices> soundingStates {};
    const SimdKernels::Kernels* kernels = &SimdKernels::best();
    RateConstants rate; // for the rate the voices last rendered at
    bool voicesRendered = false;
};
