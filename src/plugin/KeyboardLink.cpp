#include "plugin/KeyboardLink.h"

namespace
{
    // Keys played more than this long before the newest one are dropped instead of piling up in
    // one block after the audio has stalled.
    constexpr juce::uint32 maxAgeMs = 500;
}

KeyboardLink::KeyboardLink (juce::MidiKeyboardState& keyboardState) : keyboard (keyboardState)
{
    keyboard.addListener (this);
}

KeyboardLink::~KeyboardLink()
{
    keyboard.removeListener (this);
}

//==============================================================================
void KeyboardLink::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    queueFromKeyboard (juce::MidiMessage::noteOn (midiChannel, midiNoteNumber, velocity));
}

void KeyboardLink::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float)
{
    queueFromKeyboard (juce::MidiMessage::noteOff (midiChannel, midiNoteNumber)); // release velocity 0
}

void KeyboardLink::queueFromKeyboard (const juce::MidiMessage& message)
{
    // The keyboard state tells its listeners about host notes too, when showHostNotes() lights
    // them: those came from the audio thread and must not go back to it.
    if (applyingHostNotes)
        return;

    Note note;
    std::copy_n (message.getRawData(), 3, note.bytes);
    note.timeMs = juce::Time::getMillisecondCounter();
    toAudio.push (note); // full only when blocks have stopped for over a thousand keys
}

//==============================================================================
void KeyboardLink::exchange (juce::MidiBuffer& midi, int numSamples) noexcept
{
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        const auto status = data[0] & 0xf0;
        const bool isNote = (status == 0x80 || status == 0x90) && metadata.numBytes == 3;
        const bool isAllNotesOff = status == 0xb0 && metadata.numBytes == 3 && data[1] == 123;

        if (! (isNote || isAllNotesOff))
            continue;

        Note note;
        std::copy_n (data, 3, note.bytes);
        if (! fromAudio.push (note))
            hostNotesLost.store (true, std::memory_order_relaxed);
    }

    if (numSamples <= 0)
        return; // the keys wait for a block that has room for them

    int numPlayed = 0;
    while (numPlayed < queueSize && toAudio.pop (played[(size_t) numPlayed]))
        ++numPlayed;

    if (numPlayed == 0)
        return;

    const auto newest = played[(size_t) numPlayed - 1].timeMs;
    int firstKept = 0;
    while (newest - played[(size_t) firstKept].timeMs > maxAgeMs)
        ++firstKept;

    // Keys keep their order and relative spacing: the first lands on the block's first sample,
    // and the span from the first to one millisecond past the last fills the block.
    const auto first = played[(size_t) firstKept].timeMs;
    const double samplesPerMs = numSamples / (double) (newest - first + 1);

    for (int i = firstKept; i < numPlayed; ++i)
    {
        const auto& note = played[(size_t) i];
        const auto position = juce::jlimit (0, numSamples - 1, juce::roundToInt ((note.timeMs - first) * samplesPerMs));
        midi.addEvent (note.bytes, 3, position);
    }
}

//==============================================================================
void KeyboardLink::showHostNotes()
{
    const juce::ScopedValueSetter<bool> applying (applyingHostNotes, true);

    Note note;
    while (fromAudio.pop (note))
        keyboard.processNextMidiEvent (juce::MidiMessage (note.bytes, 3));

    // Some host notes never reached the queue: rather than leave keys lit, release them all.
    if (hostNotesLost.exchange (false, std::memory_order_relaxed))
        for (int channel = 1; channel <= 16; ++channel)
            keyboard.processNextMidiEvent (juce::MidiMessage::allNotesOff (channel));
}
