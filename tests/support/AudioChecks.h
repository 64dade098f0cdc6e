#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace test
{
    // Whether every sample of every channel is a finite number.
    inline bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;
        return true;
    }
}
