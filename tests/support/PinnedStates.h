#pragma once

// Projects saved by earlier builds, kept in tests/pinned/<format>/ (see PinnedStateTest.cpp):
// the one performance they are played with, and the files' formats. Shared by the host-level
// test, the unit test and the writer, so the three cannot play different notes. The IDs and the
// render loop are spelled out here on purpose, not taken from the code or other tests' helpers:
// the recorded files depend on them, so a change there must not change them.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdlib>
#include <map>

namespace pinned
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480; // not a power of two, as many hosts' is not
    constexpr int numSamples = 14400; // 0.3 s, 30 blocks

    // The fourteen parameter IDs, in the layout's order: the keys of every saved project.
    inline const juce::StringArray& parameterIds()
    {
        static const juce::StringArray ids { "bar1", "bar2", "bar3", "bar4", "bar5", "bar6", "bar7", "bar8", "bar9",
                                             "perc", "vibrato", "rotary", "drive", "volume" };
        return ids;
    }

    // Four keys struck across the first block boundaries at different velocities; one lets go at
    // 0.1 s, the others at 0.2 s, so the last 0.1 s holds the releases (8 ms) fading out.
    inline juce::MidiBuffer performance()
    {
        struct Key { int note, on, off; juce::uint8 velocity; };
        constexpr Key keys[] = { { 48, 0, 9600, 100 }, { 55, 37, 9600, 90 }, { 64, 500, 4800, 70 }, { 72, 1203, 9650, 127 } };

        juce::MidiBuffer events;
        for (const auto& key : keys)
        {
            events.addEvent (juce::MidiMessage::noteOn (1, key.note, key.velocity), key.on);
            events.addEvent (juce::MidiMessage::noteOff (1, key.note), key.off);
        }
        return events;
    }

    // A hosted LV2 instance is rebuilt by its host in prepareToPlay, so a state is restored after this.
    inline void prepare (juce::AudioProcessor& processor)
    {
        processor.setPlayConfigDetails (0, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // Plays the performance into a prepared processor, a hosted instance or our own.
    inline juce::AudioBuffer<float> play (juce::AudioProcessor& processor)
    {
        const auto events = performance();
        juce::AudioBuffer<float> output (2, numSamples), block (2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < numSamples; start += blockSize)
        {
            midi.clear();
            midi.addEvents (events, start, blockSize, -start);
            block.clear();
            processor.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, start, block, ch, 0, blockSize);
        }
        return output;
    }

    inline float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                largest = juce::jmax (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        return largest;
    }

    // Our processor's own state inside what a host stores. JUCE's VST3 host stores XML holding it
    // in base64 as the IComponent element; its LV2 host stores lilv's Turtle text holding it in
    // base64 as the string value of the plug-in's "StateString" property. Empty when neither.
    inline juce::MemoryBlock ownState (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock own;
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        {
            if (const auto* component = xml->getChildByName ("IComponent"))
                own.fromBase64Encoding (component->getAllSubText());
            return own;
        }

        const auto text = hostState.toString();
        const auto afterProperty = text.fromFirstOccurrenceOf ("StateString>", false, false);
        own.fromBase64Encoding (afterProperty.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false));
        return own;
    }

    // The host's bytes with our own state inside replaced, as the host would have stored it.
    inline juce::MemoryBlock withOwnState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& own)
    {
        juce::MemoryBlock result;
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        {
            auto* component = xml->getChildByName ("IComponent");
            component->deleteAllTextElements();
            component->addTextElement (own.toBase64Encoding());
            juce::AudioProcessor::copyXmlToBinary (*xml, result);
            return result;
        }

        const auto text = hostState.toString().replace (ownState (hostState).toBase64Encoding(), own.toBase64Encoding());
        result.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        return result;
    }

    // The parameter values (each in its own range) that our own state holds, keyed by ID.
    inline std::map<juce::String, float> valuesIn (const juce::MemoryBlock& own)
    {
        std::map<juce::String, float> values;
        for (const auto& child : juce::ValueTree::readFromData (own.getData(), own.getSize()))
            if (child.hasProperty ("value"))
                values[child["id"].toString()] = (float) (double) child["value"];
        return values;
    }

    // One pinned state: NAME.state holds the host's bytes, NAME.values the fourteen values as
    // "id value" lines (9 significant digits: a float reads back exactly), NAME.f32 the
    // performance played after the restore (stereo, interleaved little-endian float32).
    struct Files
    {
        juce::File state;

        juce::File values() const { return state.withFileExtension ("values"); }
        juce::File audio() const  { return state.withFileExtension ("f32"); }
    };

    inline juce::File folderOf (const juce::String& format)
    {
        return juce::File (RUV_PINNED_DIR).getChildFile (format.toLowerCase());
    }

    inline juce::MemoryBlock readState (const Files& files)
    {
        juce::MemoryBlock bytes;
        files.state.loadFileAsData (bytes);
        return bytes;
    }

    inline std::map<juce::String, float> readValues (const Files& files)
    {
        std::map<juce::String, float> values;
        juce::StringArray lines;
        files.values().readLines (lines);
        for (const auto& line : lines)
            if (line.isNotEmpty())
                values[line.upToFirstOccurrenceOf (" ", false, false)] = std::strtof (line.fromFirstOccurrenceOf (" ", false, false).toRawUTF8(), nullptr);
        return values;
    }

    inline juce::AudioBuffer<float> readAudio (const Files& files)
    {
        juce::AudioBuffer<float> audio (2, numSamples);
        audio.clear();
        juce::MemoryBlock bytes;
        files.audio().loadFileAsData (bytes);
        if (bytes.getSize() != (size_t) numSamples * 2 * sizeof (float))
            return audio;
        juce::MemoryInputStream stream (bytes, false);
        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < 2; ++ch)
                audio.setSample (ch, i, stream.readFloat());
        return audio;
    }
}
