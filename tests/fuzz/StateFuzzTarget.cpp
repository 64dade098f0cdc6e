// The state fuzz target: bytes a host might hand over as a saved project are restored, an
// instance plays one block with a held note and every controller, saves, and a second instance
// restores that save.
// Whatever the bytes, nothing may crash or leak, every parameter must stay finite and in its
// range, every sample finite, and the second instance must equal the first. A broken invariant
// aborts with a message, which libFuzzer reports with the input that caused it.
#include "FuzzEntryPoints.h"
#include "plugin/PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
    constexpr int blockSize = 256;

    [[noreturn]] void fail (const char* what, const juce::String& detail = {})
    {
        std::fprintf (stderr, "state fuzz invariant broken: %s %s\n", what, detail.toRawUTF8());
        std::abort();
    }

    void checkParameters (OrganProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr)
                continue;

            const float normalised = ranged->getValue();
            const float value = ranged->convertFrom0to1 (normalised);
            const auto& range = ranged->getNormalisableRange();

            if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f
                || ! std::isfinite (value) || value < range.start || value > range.end)
                fail ("parameter out of range:", ranged->getParameterID() + " = " + juce::String (value));
        }
    }

    void playHeldNote (OrganProcessor& processor)
    {
        processor.prepareToPlay (48000.0, blockSize); // as a host does after a project loads
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 0);
        // Every learnable controller once, on channels 1 to 16: whatever the state mapped moves.
        for (int number = 0; number < 120; ++number)
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + number % 16, number, (number * 37) % 128), number);
        processor.processBlock (buffer, midi);
        processor.forwardMovesToHost(); // the host is told, as the message thread does

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    fail ("non-finite sample after restore");

        midi.clear();
        midi.addEvent (juce::MidiMessage::allSoundOff (1), 0);
        processor.processBlock (buffer, midi);
    }

    // Same types, property names and children, and the same value for every parameter.
    bool sameShape (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        if (a.getType() != b.getType() || a.getNumProperties() != b.getNumProperties()
            || a.getNumChildren() != b.getNumChildren())
            return false;

        for (int i = 0; i < a.getNumProperties(); ++i)
            if (! b.hasProperty (a.getPropertyName (i)))
                return false;

        for (int i = 0; i < a.getNumChildren(); ++i)
            if (! sameShape (a.getChild (i), b.getChild (i)))
                return false;

        return true;
    }

    void checkSameInstance (OrganProcessor& first, OrganProcessor& second)
    {
        const auto& firstParameters = first.getParameters();
        const auto& secondParameters = second.getParameters();

        for (int i = 0; i < firstParameters.size(); ++i)
            if (firstParameters[i]->getValue() != secondParameters[i]->getValue())
                fail ("second instance differs:", firstParameters[i]->getName (64) + " "
                                                     + juce::String (firstParameters[i]->getValue()) + " vs "
                                                     + juce::String (secondParameters[i]->getValue()));

        if (! sameShape (first.apvts.copyState(), second.apvts.copyState()))
            fail ("second instance holds another tree:", second.apvts.copyState().toXmlString());

        if (first.editorConnection().midiLearn.mappings() != second.editorConnection().midiLearn.mappings())
            fail ("second instance maps other controllers", {});

        if (first.editorConnection().presets.programChanges().isEnabled() != second.editorConnection().presets.programChanges().isEnabled())
            fail ("second instance answers Program Change otherwise", {});
    }

    // The two instances live for the whole run and start every input from the same defaults:
    // building and destroying instances would take most of each execution.
    struct Instances
    {
        OrganProcessor first, second;
        juce::MemoryBlock defaults;

        Instances() { first.getStateInformation (defaults); }

        void reset()
        {
            for (auto* processor : { &first, &second })
            {
                processor->setStateInformation (defaults.getData(), (int) defaults.getSize());
                processor->releaseResources();
            }
        }
    };

    Instances* instances = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Alive for the whole run: the parameters' timers need the message manager. Never deleted:
    // at exit the framework's own statics may already be gone when a static of ours would be.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
    instances = new Instances();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    instances->reset();
    auto& first = instances->first;
    auto& second = instances->second;

    first.setStateInformation (data, (int) juce::jmin (size, (std::size_t) std::numeric_limits<int>::max()));
    checkParameters (first);

    playHeldNote (first);

    juce::MemoryBlock saved;
    first.getStateInformation (saved);

    second.setStateInformation (saved.getData(), (int) saved.getSize());
    checkParameters (second);
    checkSameInstance (first, second);
    return 0;
}
