#pragma once

// What a session does to the plug-in besides rendering, shared by the concurrency test and the
// RealtimeSanitizer driver: host MIDI, a host automation thread, the editor's message loop and
// on-screen keyboard, and the states a session restores.
#include "AudioChecks.h"
#include "PresetFolder.h"
#include "MessageLoop.h"
#include "UiKitTestHelpers.h"
#include "plugin/PluginProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string_view>
#include <thread>
#include <vector>

namespace session
{
    // The host's MIDI for one block: new notes faster than old ones end, so the eight voices are
    // stolen all the time, plus the sustain pedal, bends, controllers (some of them the ones
    // mappedControllers() maps, some learnt on the way), panics and floods.
    inline void fillHostMidi (juce::MidiBuffer& midi, int blockIndex, int numSamples, juce::Random& random)
    {
        midi.clear();
        const auto position = [&] { return random.nextInt (numSamples); };
        const auto channel = [&] { return 1 + random.nextInt (16); };

        for (int i = random.nextInt (4); --i >= 0;)
            midi.addEvent (juce::MidiMessage::noteOn (channel(), random.nextInt ({ 24, 108 }), (juce::uint8) random.nextInt ({ 1, 128 })), position());

        if (random.nextInt (3) == 0)
            midi.addEvent (juce::MidiMessage::noteOff (channel(), random.nextInt ({ 24, 108 })), position());

        if (blockIndex % 16 == 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, (blockIndex / 16) % 2 == 0 ? 127 : 0), position());

        if (blockIndex % 5 == 0)
            midi.addEvent (juce::MidiMessage::pitchWheel (channel(), random.nextInt (16384)), position());

        // A drawbar box and a pedal: controllers 12 to 20 on channel 1, and 11 on channel 2.
        if (blockIndex % 2 == 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 12 + random.nextInt (9), random.nextInt (128)), position());
        if (blockIndex % 3 == 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (2, 11, random.nextInt (128)), position());

        if (blockIndex % 9 == 0)
        {
            midi.addEvent (juce::MidiMessage::controllerEvent (channel(), 1, random.nextInt (128)), position());
            midi.addEvent (juce::MidiMessage::channelPressureChange (channel(), random.nextInt (128)), position());
            midi.addEvent (juce::MidiMessage::aftertouchChange (channel(), random.nextInt (128), random.nextInt (128)), position());
            midi.addEvent (juce::MidiMessage::programChange (channel(), random.nextInt (128)), position());
        }

        if (blockIndex % 300 == 299)
        {
            midi.addEvent (juce::MidiMessage::allNotesOff (1), position());
            midi.addEvent (juce::MidiMessage::allSoundOff (2), position());
        }

        if (blockIndex % 200 == 150) // a flood of Program Change: 256 in one block, on every channel
            for (int i = 0; i < 256; ++i)
                midi.addEvent (juce::MidiMessage::programChange (channel(), random.nextInt (128)), position());

        if (blockIndex % 200 == 100) // a flood: 512 events in one block
            for (int i = 0; i < 256; ++i)
            {
                const int note = random.nextInt (128);
                midi.addEvent (juce::MidiMessage::noteOn (channel(), note, 1.0f), position());
                midi.addEvent (juce::MidiMessage::noteOff (channel(), note), position());
            }
    }

    // The message thread's work on the user's presets, one step a cycle: a preset saved as new,
    // one renamed, one deleted, the Program Change switch flipped.
    inline void changePresets (OrganProcessor& processor, int cycle)
    {
        auto& presets = processor.editorConnection().presets;
        const auto entries = presets.library().getEntries();
        switch (cycle % 4)
        {
            case 0:  presets.saveAsNew ("Session " + juce::String (cycle)); break;
            case 1:  if (! entries.empty()) presets.rename (entries.front().file, "Renamed " + juce::String (cycle)); break;
            case 2:  if (entries.size() > 3) presets.remove (entries.back().file); break;
            default: presets.programChanges().setEnabled (cycle % 8 != 3); break;
        }
    }

    using test::allFinite;
    using test::pumpMessages;

    // A host's automation thread: gestures on random parameters, about a thousand moves a second.
    class AutomationThread
    {
    public:
        explicit AutomationThread (juce::AudioProcessor& p) : processor (p), thread ([this] { run(); }) {}
        ~AutomationThread() { stop = true; thread.join(); }

        int moves() const { return count.load(); }

    private:
        void run()
        {
            juce::Random random (11);
            const auto& parameters = processor.getParameters();

            while (! stop)
            {
                // A host's automation sets the value alone: gestures are the plug-in's own
                // messages to the host (the message thread sends them for learnt controllers).
                auto* parameter = parameters[random.nextInt (parameters.size())];
                parameter->setValueNotifyingHost (random.nextFloat());
                ++count;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        }

        juce::AudioProcessor& processor;
        std::atomic<bool> stop { false };
        std::atomic<int> count { 0 };
        std::thread thread;
    };

    // Closes an editor as a host's wrapper does: the processor hears of it first.
    struct EditorCloser
    {
        void operator() (juce::AudioProcessorEditor* editor) const
        {
            editor->processor.editorBeingDeleted (editor);
            delete editor;
        }
    };
    using OpenEditor = std::unique_ptr<juce::AudioProcessorEditor, EditorCloser>;

    // The editor as a host opens it: created by the processor and shown in a window of its own
    // (its keyboard takes clicks only inside a window, so this needs a display, Xvfb will do).
    inline OpenEditor openEditor (juce::AudioProcessor& processor)
    {
        OpenEditor editor (processor.createEditorIfNeeded());
        if (editor != nullptr)
        {
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0);
            editor->setVisible (true);
        }
        return editor;
    }

    inline juce::MidiKeyboardComponent* findKeyboard (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* keyboard = dynamic_cast<juce::MidiKeyboardComponent*> (child))
                return keyboard;
            if (auto* found = findKeyboard (*child))
                return found;
        }
        return nullptr;
    }

    // A mouse press or release on the on-screen keyboard, as its window would deliver it.
    inline void sendMouse (juce::MidiKeyboardComponent& keyboard, juce::Point<float> position, bool down)
    {
        const auto event = uitest::mouseEvent (keyboard, position, down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys());
        if (down)
            keyboard.mouseDown (event);
        else
            keyboard.mouseUp (event);
    }

    // The drawbars on controllers 12 to 20 of channel 1 and the volume inverted on 11 of channel 2.
    inline void mapControllers (MidiLearn& learn)
    {
        for (int bar = 0; bar < (int) Params::numDrawbars; ++bar)
            learn.setMapping ((Params::Index) (Params::bar1 + (size_t) bar), MidiLearn::Mapping { 1, 12 + bar, false });
        learn.setMapping (Params::volume, MidiLearn::Mapping { 2, 11, true });
    }

    // States the message thread restores: each factory program's, an edited one, one with the
    // controllers mapped, and blocks a restore must refuse (garbage, a truncated state, the
    // invalid UTF-8 name).
    inline std::vector<juce::MemoryBlock> statesToRestore (OrganProcessor& processor)
    {
        std::vector<juce::MemoryBlock> states;
        const auto save = [&] { juce::MemoryBlock block; processor.getStateInformation (block); states.push_back (block); };

        mapControllers (processor.editorConnection().midiLearn);
        save();
        processor.editorConnection().midiLearn.forgetAll();

        processor.editorConnection().presets.programChanges().setEnabled (true);
        save();
        processor.editorConnection().presets.programChanges().setEnabled (false);

        for (int program = 0; program < processor.getNumPrograms(); ++program)
        {
            processor.setCurrentProgram (program);
            save();
        }

        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (0.3f);
        save();

        const auto& last = states.back();
        states.emplace_back (last.getData(), last.getSize() / 2);
        states.emplace_back ("not a state at all", 18);

        // A property name that is not UTF-8 (the bytes F0 88): written under a placeholder of the
        // same length and patched, as the framework's strings keep only valid UTF-8.
        juce::ValueTree invalidName ("PARAMETERS");
        invalidName.setProperty ("@@", true, nullptr);
        invalidName.appendChild (juce::ValueTree ("PARAM", { { "id", "drive" }, { "value", 0.9 } }), nullptr);
        juce::MemoryOutputStream stream;
        invalidName.writeToStream (stream);
        auto bytes = stream.getMemoryBlock();
        auto* data = static_cast<char*> (bytes.getData());
        auto* name = data + std::string_view (data, bytes.getSize()).find ("@@");
        name[0] = '\xf0';
        name[1] = '\x88';
        states.push_back (bytes);

        return states;
    }

}
