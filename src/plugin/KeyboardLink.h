#pragma once

#include "plugin/SpscQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// Carries notes between the on-screen keyboard's state, which the message thread owns, and the
// audio thread, without a lock either side can hold against the other.
//   - Keys played on the keyboard state (by the editor's keyboard, on the message thread) are
//     queued and sound in the next block, spread over it in the order and spacing played.
//   - Host note-ons, note-offs and all-notes-off are queued back and light or release the
//     keyboard's keys when the message thread calls showHostNotes() (the editor's timer does).
class KeyboardLink : private juce::MidiKeyboardState::Listener
{
public:
    explicit KeyboardLink (juce::MidiKeyboardState& keyboardState);
    ~KeyboardLink() override;

    // Audio thread: queues the block's host notes for the keyboard, then adds the keys played
    // since the last block to the block's MIDI.
    void exchange (juce::MidiBuffer& midi, int numSamples) noexcept;

    // Message thread: lights and releases keys for the host notes queued by the audio thread.
    void showHostNotes();

private:
    // One short MIDI message and when it was played (the millisecond counter).
    struct Note
    {
        juce::uint8 bytes[3] {};
        juce::uint32 timeMs = 0;
    };

    static constexpr int queueSize = 1024;

    juce::MidiKeyboardState& keyboard;
    SpscQueue<Note, queueSize> toAudio;   // message thread -> audio thread
    SpscQueue<Note, queueSize> fromAudio; // audio thread -> message thread
    std::atomic<bool> hostNotesLost { false };
    bool applyingHostNotes = false;       // message thread only
    std::array<Note, queueSize> played {}; // audio thread only: this block's keys

    void queueFromKeyboard (const juce::MidiMessage& message);

    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

    JUCE_DECLARE_NON_COPYABLE (KeyboardLink)
};
