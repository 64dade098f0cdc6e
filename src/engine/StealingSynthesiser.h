#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A synthesiser whose voice stealing allocates nothing and takes no lock.
//
// juce::Synthesiser's own findVoiceToSteal empties and refills a member array on every steal,
// which frees and reallocates its storage on the audio thread. This class chooses exactly the
// voice that policy chooses, from the same facts about each voice:
//   1. the oldest voice already playing the requested note;
//   2. else the oldest released voice (no key, no pedal holding it);
//   3. else the oldest voice with no key down (held only by a pedal);
//   4. else the oldest voice of any kind;
// where steps 2 to 4 skip the lowest and the highest held notes, and when only those two are
// left the highest goes first, so that the bass note keeps sounding.
class StealingSynthesiser : public juce::Synthesiser
{
protected:
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                              int midiChannel,
                                              int midiNoteNumber) const override;
};
