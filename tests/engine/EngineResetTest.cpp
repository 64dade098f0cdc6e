#include "AudioChecks.h"
#include "LiveParameters.h"
#include "engine/OrganEngine.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    juce::MidiBuffer chord (std::initializer_list<int> notes)
    {
        juce::MidiBuffer midi;
        for (const int note : notes)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), 0);
        return midi;
    }

    juce::AudioBuffer<float> play (OrganEngine& engine, const juce::MidiBuffer& midi = {})
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        engine.process (buffer, midi, 2);
        return buffer;
    }
}

TEST (EngineReset, InAHeldChordAndARampLeavesSilenceAndPlaysOnAsAFreshEngine)
{
    reference::LiveParameters live, freshLive;
    OrganEngine engine (live.forEngine()), fresh (freshLive.forEngine());

    // A chord held with the pedal down, drive and volume both ramping when the reset comes.
    engine.prepare (rate);
    auto held = chord ({ 48, 55, 60, 64, 67 });
    held.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
    play (engine, held);
    live.set (Params::drive, 0.9f);
    live.set (Params::volume, 0.0f);
    const auto ramping = play (engine);
    ASSERT_GT (ramping.getMagnitude (0, blockSize), 0.01f);

    engine.reset();
    for (int block = 0; block < 3; ++block)
        EXPECT_EQ (play (engine).getMagnitude (0, blockSize), 0.0f) << "block " << block;
    EXPECT_EQ (engine.getPeak(), 0.0f);

    // A fresh engine at the settings the reset one has reached, past its first 20 ms (the
    // ramps from the initial gains, and the first sample of its overdrive's cleared memory).
    freshLive.set (Params::drive, 0.9f);
    freshLive.set (Params::volume, 0.0f);
    fresh.prepare (rate);
    for (int block = 0; block * blockSize < 960; ++block)
        play (fresh);

    // Both play the same phrase: the same samples, and the pedal no longer holds the old chord.
    auto phrase = chord ({ 62, 69 });
    phrase.addEvent (juce::MidiMessage::noteOff (1, 62), 100);
    for (int block = 0; block < 8; ++block)
    {
        const auto midi = block == 0 ? phrase : juce::MidiBuffer();
        const auto expected = play (fresh, midi);
        const auto actual = play (engine, midi);
        ASSERT_GT (expected.getMagnitude (0, blockSize), 0.0f);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i))
                    << "block " << block << ", channel " << channel << ", sample " << i;
    }

    // Control: without the reset, the chord sounds on through the pedal and the phrase differs.
    reference::LiveParameters otherLive;
    OrganEngine unreset (otherLive.forEngine());
    unreset.prepare (rate);
    play (unreset, held);
    otherLive.set (Params::drive, 0.9f);
    otherLive.set (Params::volume, 0.0f);
    play (unreset);
    EXPECT_GT (play (unreset).getMagnitude (0, blockSize), 0.01f);
}
