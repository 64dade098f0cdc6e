#include "engine/StealingSynthesiser.h"

namespace
{
    using Voice = juce::SynthesiserVoice;

    // The voice that started first among those that can play the sound and pass the test.
    // Note-on times are unique, so taking the minimum gives what sorting by age would.
    template <typename Voices, typename Test>
    Voice* oldestVoice (const Voices& voices, juce::SynthesiserSound* sound, Test&& passes)
    {
        Voice* oldest = nullptr;

        for (auto* voice : voices)
            if (voice->canPlaySound (sound) && passes (*voice)
                && (oldest == nullptr || voice->wasStartedBefore (*oldest)))
                oldest = voice;

        return oldest;
    }
}

juce::SynthesiserVoice* StealingSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                                               int /*midiChannel*/,
                                                               int midiNoteNumber) const
{
    // The lowest and highest notes still held (by a key or a pedal) are protected; on equal
    // notes the first voice in the list counts.
    Voice* low = nullptr;
    Voice* top = nullptr;

    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay) || voice->isPlayingButReleased())
            continue;

        const int note = voice->getCurrentlyPlayingNote();

        if (low == nullptr || note < low->getCurrentlyPlayingNote())
            low = voice;

        if (top == nullptr || note > top->getCurrentlyPlayingNote())
            top = voice;
    }

    const auto unprotected = [low, top] (const Voice& voice) { return &voice != low && &voice != top; };

    if (auto* sameNote = oldestVoice (voices, soundToPlay, [midiNoteNumber] (const Voice& voice)
                                      { return voice.getCurrentlyPlayingNote() == midiNoteNumber; }))
        return sameNote;

    if (auto* released = oldestVoice (voices, soundToPlay, [&] (const Voice& voice)
                                      { return unprotected (voice) && voice.isPlayingButReleased(); }))
        return released;

    if (auto* pedalHeld = oldestVoice (voices, soundToPlay, [&] (const Voice& voice)
                                       { return unprotected (voice) && ! voice.isKeyDown(); }))
        return pedalHeld;

    if (auto* any = oldestVoice (voices, soundToPlay, unprotected))
        return any;

    // Only the protected notes are left: the highest goes, the bass note stays (with a single
    // held note, both are the same voice).
    return top != nullptr ? top : low;
}
