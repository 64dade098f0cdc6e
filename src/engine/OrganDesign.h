#pragma once

#include "engine/ParameterTable.h"

#include <iterator>

// The organ's sound design: every number that shapes what a key sounds like, read by the voice and
// the kernels. The reference organ in reference/ keeps its own copy on purpose: it is the
// oracle the engine is compared with, so a change here must show up as a difference there.
//
// Types matter: a float constant is used in single precision, a double one in double precision,
// exactly as the sound was first defined; a different precision would move the output.
namespace OrganDesign
{
    // One sine partial per drawbar, in drawbar order, as multiples of the note frequency.
    constexpr int numPartials = (int) Params::numDrawbars;
    constexpr double partialRatios[] { 0.5, 1.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 8.0 };
    //                                16'  5 1/3' 8'  4'  2 2/3' 2'  1 3/5' 1 1/3' 1'
    static_assert (std::size (partialRatios) == numPartials, "one ratio per drawbar");

    // Polyphony: eight keys, two hands' chords; a ninth key steals (StealingSynthesiser).
    constexpr int numVoices = 8;

    // Equal temperament, tuned to A4 (MIDI note 69) at concert pitch.
    constexpr int a4Note = 69;
    constexpr double a4Hz = 440.0;

    // Percussion sounds on the 4' and 2 2/3' partials only: their amplitude is the drawbar plus
    // the percussion envelope times the percussion parameter.
    constexpr int fourFootPartial = 3, twoAndTwoThirdsPartial = 4;
    constexpr bool isPercussive (int partial) noexcept
    {
        return partial == fourFootPartial || partial == twoAndTwoThirdsPartial;
    }

    // A partial whose amplitude is at or below this adds nothing (its phase still advances).
    constexpr float partialThreshold = 0.001f;

    // The voice's 2 pi, 2 pi rounded to 11 decimals (about 4e-13 short). The oscillators were
    // defined as sin (twoPi x phase) with this constant, so every sine of a phase uses it, and
    // the kernels' own sine corrects for the difference from 2 pi to match.
    constexpr double twoPi = 6.28318530718;

    // Vibrato: a sine of the pitch, the same for every key, at full vibrato swinging the pitch
    // by this many octaves either way (about 7 cents).
    constexpr double vibratoRateHz = 6.4;
    constexpr double vibratoDepthOctaves = 0.006;

    // Rotary pan speed across the rotary parameter's range.
    constexpr double rotarySlowestHz = 0.5, rotaryFastestHz = 7.0;

    // Pan law: the position p swings 0.35 either side of the centre 0.5 (from 0.15 to 0.85); the
    // left side gets (1 - p) x 1.4 of the voice, the right p x 1.4, so each gets 0.7 at the centre.
    constexpr float panCentre = 0.5f, panSwing = 0.35f;
    constexpr float panGain = 2.0f * 0.7f;

    // One-pole envelopes, as time constants (the time to move 1 - 1/e of the way).
    constexpr double attackSeconds = 0.004;
    constexpr double releaseSeconds = 0.008;
    constexpr double percussionSeconds = 0.2;

    // A released voice whose level has fallen below this (-80 dB) is silent and free again.
    constexpr float silenceThreshold = 0.0001f;

    // Level of one voice at full velocity, before drawbars and envelopes.
    constexpr float voiceLevel = 0.18f;

    // Velocity 0..1 scales the level from 0.4 to 1; it does not change the timbre.
    constexpr float velocityGain (float velocity) noexcept { return velocity * 0.6f + 0.4f; }

    // What hosts are told to render after the last note: far more than the release needs (about
    // 74 ms to -80 dB), and what every saved session has seen since the first version.
    constexpr double tailSeconds = 8.0;

    // The overdrive's offset before shaping, which makes the curve asymmetric (even harmonics).
    // It is the single-precision 0.3 (0.30000001192092896) used in double, because the stage was
    // defined with that value: the double 0.3 would move every shaped sample.
    constexpr double overdriveBias = (double) 0.3f;
}
