// Runs saved inputs through the state fuzz target without libFuzzer, so the plain build replays
// the seeds and any reproducer a fuzz run found:
//
//   state_fuzz_replay FILE_OR_FOLDER...      each file (every file of a folder) once
//   state_fuzz_replay --write-seeds FOLDER   writes each factory program's state, the invalid
//                                            UTF-8 name reproducer and states with controller
//                                            mappings, sound, moved and broken, and one with
//                                            Program Change on, as seeds
#include "FuzzEntryPoints.h"
#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace
{
    bool write (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        std::printf ("writing %s\n", file.getFullPathName().toRawUTF8());
        return file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    // A state whose one property name is the two bytes F0 88 (not UTF-8), with drive at 0.9.
    juce::MemoryBlock invalidNameState()
    {
        juce::ValueTree tree ("PARAMETERS");
        tree.setProperty ("XX", true, nullptr);
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", "drive" }, { "value", 0.9 } }), nullptr);

        juce::MemoryOutputStream stream;
        tree.writeToStream (stream);
        auto bytes = stream.getMemoryBlock();

        auto* data = static_cast<char*> (bytes.getData());
        const auto placeholder = std::search (data, data + bytes.getSize(), "XX", "XX" + 2);
        placeholder[0] = (char) 0xf0;
        placeholder[1] = (char) 0x88;
        return bytes;
    }

    int writeSeeds (const juce::File& folder)
    {
        folder.createDirectory();
        OrganProcessor processor;

        if (! write (folder.getChildFile ("invalid-utf8-name.state"), invalidNameState()))
            return 1;

        for (int program = 0; program < processor.getNumPrograms(); ++program)
        {
            processor.setCurrentProgram (program);
            juce::MemoryBlock state;
            processor.getStateInformation (state);

            if (! write (folder.getChildFile ("program-" + juce::String (program) + ".state"), state))
                return 1;
        }

        // Two controllers learnt, as the editor saves them.
        processor.editorConnection().midiLearn.setMapping (Params::bar1, MidiLearn::Mapping { 1, 12, false });
        processor.editorConnection().midiLearn.setMapping (Params::volume, MidiLearn::Mapping { 16, 11, true });
        juce::MemoryBlock mapped;
        processor.getStateInformation (mapped);
        if (! write (folder.getChildFile ("with-mappings.state"), mapped))
            return 1;

        // Mappings a reader must refuse piece by piece: out of range, unknown, wrong types, a
        // controller twice, a parameter where a mapping should be.
        using Map = juce::ValueTree;
        auto tree = processor.apvts.copyState();
        Map broken ("MIDI_LEARN", { { "cc", 3 } });
        broken.appendChild (Map ("MAP", { { "param", "bar1" }, { "channel", 0 }, { "cc", 12 }, { "inverted", false } }), nullptr);
        broken.appendChild (Map ("MAP", { { "param", "nope" }, { "channel", 1 }, { "cc", 13 }, { "inverted", false } }), nullptr);
        broken.appendChild (Map ("MAP", { { "param", "bar2" }, { "channel", "1" }, { "cc", 200 }, { "inverted", 5 } }), nullptr);
        broken.appendChild (Map ("MAP", { { "param", "bar3" }, { "channel", 1.5 }, { "cc", 64 }, { "inverted", true } }), nullptr);
        broken.appendChild (Map ("MAP", { { "param", "bar4" }, { "channel", 2 }, { "cc", 20 }, { "inverted", false } }), nullptr);
        broken.appendChild (Map ("MAP", { { "param", "bar5" }, { "channel", 2 }, { "cc", 20 }, { "inverted", false } }), nullptr);
        broken.appendChild (Map ("PARAM", { { "id", "drive" }, { "value", 1.0e300 } }), nullptr);
        tree.appendChild (broken, nullptr);
        juce::MemoryOutputStream stream;
        tree.writeToStream (stream);
        if (! write (folder.getChildFile ("with-broken-mappings.state"), stream.getMemoryBlock()))
            return 1;

        // The two controllers learnt above, after they moved twice each, in the block and as the
        // host hears it.
        processor.prepareToPlay (48000.0, 64);
        for (const int value : { 0, 77 })
        {
            juce::AudioBuffer<float> block (2, 64);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 12, value), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (16, 11, value), 3);
            processor.processBlock (block, midi);
            processor.forwardMovesToHost();
        }
        processor.releaseResources();
        juce::MemoryBlock moved;
        processor.getStateInformation (moved);
        if (! write (folder.getChildFile ("with-moved-values.state"), moved))
            return 1;

        // The same with Program Change recalling presets, and a program recalled.
        processor.editorConnection().presets.programChanges().setEnabled (true);
        processor.prepareToPlay (48000.0, 64);
        {
            juce::AudioBuffer<float> block (2, 64);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::programChange (1, 2), 0);
            processor.processBlock (block, midi);
            processor.forwardMovesToHost();
        }
        processor.releaseResources();
        juce::MemoryBlock recalling;
        processor.getStateInformation (recalling);
        return write (folder.getChildFile ("with-program-change.state"), recalling) ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    LLVMFuzzerInitialize (&argc, &argv);

    if (argc == 3 && juce::String (argv[1]) == "--write-seeds")
        return writeSeeds (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    juce::Array<juce::File> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]);
        if (path.isDirectory())
            inputs.addArray (path.findChildFiles (juce::File::findFiles, false));
        else
            inputs.add (path);
    }

    inputs.sort();
    for (const auto& input : inputs)
    {
        juce::MemoryBlock bytes;
        if (! input.loadFileAsData (bytes))
        {
            std::fprintf (stderr, "cannot read %s\n", input.getFullPathName().toRawUTF8());
            return 1;
        }
        LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    }

    std::printf ("replayed %d inputs, all invariants held\n", inputs.size());
    return inputs.isEmpty() ? 1 : 0;
}
