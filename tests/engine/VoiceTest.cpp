/*
 * Checks the organ's synthesiser voice by voice at 48 kHz. Each test builds a VoiceRig from a
 * Settings value and plays notes on its OrganSynth, either directly or through a MidiBuffer. It
 * renders blocks and compares them with closed-form sines, RMS ratios, zero-crossing pitch
 * estimates or a second render. The rig owns the atomic parameter values that the synth reads
 * through the live pointer table, so apply() between renders changes what the next block hears.
 * renderMono sums the two channels so the pan cancels out, leaving only panGain and voiceLevel to
 * divide out.
 */
#include "engine/OrganSynth.h"
#include "AudioChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr double twoPi = 6.283185307179586;
    constexpr float panGain = 1.4f;   // 2 x 0.7: left + right = 1.4 y wherever the pan stands
    // Output level of one unit partial before panning. The tests divide it out together with
    // panGain, so a drawbar at 0.8 reads back as a sine of amplitude 0.8.
    constexpr float voiceLevel = 0.18f;

    // Only the drawbar levels and three of the parameters. The rig writes just these rows, so
    // every other row keeps the value the rig's array starts with.
    struct Settings
    {
        std::array<float, Params::numDrawbars> bars {};
        float perc = 0.0f, vibrato = 0.0f, rotary = 0.0f;
    };

    // All drawbars at zero except one, which is set to value; perc, vibrato and rotary also stay
    // at zero. drawbar indexes bars directly, so it must be below Params::numDrawbars.
    Settings only (int drawbar, float value = 1.0f)
    {
        Settings s;
        s.bars[(size_t) drawbar] = value;
        return s;
    }

    // The organ's synthesiser, as the engine runs it, reading live values we control.
    class VoiceRig
    {
    public:
        explicit VoiceRig (const Settings& settings)
        {
            // Each live row points at this rig's own atomic, so a value written by apply() is what
            // the synth reads on its next render.
            for (size_t row = 0; row < Params::count; ++row)
                live[row] = &values[row];
            // The settings are written before the synth is prepared at 48 kHz, so the very first
            // render already uses them.
            apply (settings);
            synth.prepare (sampleRate);
        }

        void apply (const Settings& s)
        {
            // Drawbar k lands in row bar1 + k, which relies on the drawbar rows being consecutive
            // in the parameter table.
            for (size_t k = 0; k < Params::numDrawbars; ++k)
                values[Params::bar1 + k] = s.bars[k];
            values[Params::perc] = s.perc;
            values[Params::vibrato] = s.vibrato;
            values[Params::rotary] = s.rotary;
        }

        // Each call continues from where the previous render left the voices. A test can therefore
        // render in pieces and query voice state between the pieces, as the release test does one
        // millisecond at a time.
        juce::AudioBuffer<float> render (int numSamples, int numChannels = 2, const juce::MidiBuffer& midi = {})
        {
            juce::AudioBuffer<float> buffer (numChannels, numSamples);
            buffer.clear();
            StageBlock block { buffer, midi, numChannels, true };
            synth.process (block);
            return buffer;
        }

        // Left plus right: the voice signal times 1.4, independent of the pan.
        std::vector<float> renderMono (int numSamples)
        {
            const auto buffer = render (numSamples);
            std::vector<float> sum ((size_t) numSamples);
            for (int i = 0; i < numSamples; ++i)
                sum[(size_t) i] = buffer.getSample (0, i) + buffer.getSample (1, i);
            return sum;
        }

        // Counts the voices still active after the last render. This is how the release, stealing
        // and sustain tests see a voice being freed.
        int activeVoices() const
        {
            int count = 0;
            for (int i = 0; i < synth.getNumVoices(); ++i)
                count += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
            return count;
        }

    private:
        // Declared before synth, so it is built before the synth and destroyed after it; the synth
        // never reads values that are already gone.
        std::array<std::atomic<float>, Params::count> values {};
        Params::LiveValues live {};

    public:
        // Public so tests can call noteOn, noteOff and the pedal handler directly. Declared last,
        // so it is constructed after values and live exist and destroyed first.
        OrganSynth synth { live };
    };

    // The caller must keep start + length within x. A length of zero divides 0 by 0 and returns
    // NaN.
    float rms (const std::vector<float>& x, size_t start, size_t length)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + length; ++i)
            sum += (double) x[i] * x[i];
        return (float) std::sqrt (sum / (double) length);
    }

    // Instantaneous frequencies from the spacing of upward zero crossings (linearly interpolated).
    std::vector<double> zeroCrossingFrequencies (const std::vector<float>& x, size_t start)
    {
        std::vector<double> crossings, frequencies;
        for (size_t i = start + 1; i < x.size(); ++i)
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
                crossings.push_back ((double) (i - 1) + x[i - 1] / (double) (x[i - 1] - x[i]));
        for (size_t i = 1; i < crossings.size(); ++i)
            frequencies.push_back (sampleRate / (crossings[i] - crossings[i - 1]));
        return frequencies;
    }
}

TEST (OrganVoice, DrawbarsSoundExactSinesAtTheirFootages)
{
    // Each drawbar alone on note 69 (440 Hz): a sine at its ratio, starting in phase 0.
    const std::pair<int, double> cases[] = { { 2, 440.0 }, { 0, 220.0 }, { 1, 660.0 }, { 8, 3520.0 } };

    // Drawbar 2 sounds at the note itself; drawbars 0, 1 and 8 sound at half, 1.5 times and 8
    // times the note, as the expected frequencies state.
    for (const auto& [drawbar, frequency] : cases)
    {
        SCOPED_TRACE (frequency);
        VoiceRig rig (only (drawbar, 0.8f));
        rig.synth.noteOn (1, 69, 1.0f);
        // 9600 samples are 200 ms. Every seventh sample of the second 100 ms is checked.
        const auto out = rig.renderMono (9600);

        // Once the 4 ms attack has settled (e^-25 left after 100 ms) the output is the partial itself.
        for (size_t n = 4800; n < out.size(); n += 7)
        {
            // The phase uses n + 1 rather than n, so rendered sample n must equal the sine taken
            // one step further on.
            const double expected = 0.8 * std::sin (twoPi * frequency * (double) (n + 1) / sampleRate);
            // Dividing by 1.4 x 0.18 = 0.252 turns the summed output back into the partial's own
            // amplitude.
            ASSERT_NEAR (out[n] / (panGain * voiceLevel), expected, 2e-4) << "sample " << n;
        }
    }
}

TEST (OrganVoice, AVoiceWithoutANoteIsSilent)
{
    VoiceRig rig (only (2));
    const auto buffer = rig.render (1024);
    // The check is for exactly zero: with no note, the synth adds nothing, not even rounding
    // noise.
    EXPECT_EQ (buffer.getMagnitude (0, 1024), 0.0f);
}

// Velocity maps linearly to a gain of 0.4 + 0.6 v, so v = 0.5 gives 0.7. The whole output,
// including percussion and vibrato, must equal the reference times that gain, which shows velocity
// changes only the level.
TEST (OrganVoice, VelocityScalesTheLevelFromPointFourToOneWithoutChangingTheTimbre)
{
    Settings rich;
    rich.bars = { 0.9f, 0.3f, 0.9f, 0.5f, 0.2f, 0.4f, 0.1f, 0.1f, 0.2f };
    rich.perc = 0.5f;
    rich.vibrato = 0.7f;

    VoiceRig loudest (rich);
    loudest.synth.noteOn (1, 60, 1.0f);
    const auto reference = loudest.renderMono (2048);

    for (const auto& [velocity, gain] : { std::pair { 0.0f, 0.4f }, { 0.5f, 0.7f }, { 1.0f, 1.0f } })
    {
        VoiceRig rig (rich);
        rig.synth.noteOn (1, 60, velocity);
        const auto out = rig.renderMono (2048);
        for (size_t n = 0; n < out.size(); ++n)
            ASSERT_NEAR (out[n], reference[n] * gain, 1e-6f) << "velocity " << velocity << ", sample " << n;
    }
}

TEST (OrganVoice, PanSwingsBetweenTheSidesStartingTowardsChannelOne)
{
    for (const auto& [rotary, rate] : { std::pair { 0.0f, 0.5 }, { 1.0f, 7.0 } })
    {
        SCOPED_TRACE (rotary);
        Settings s = only (2);
        s.rotary = rotary;
        VoiceRig rig (s);
        rig.synth.noteOn (1, 69, 1.0f);
        const auto buffer = rig.render ((int) sampleRate);

        bool movedRightFirst = false;
        for (int n = 0; n < buffer.getNumSamples(); ++n)
        {
            const float left = buffer.getSample (0, n), right = buffer.getSample (1, n);
            // Samples whose channels sum to almost zero are skipped, because the ratio would
            // divide by nearly nothing.
            if (std::abs (left + right) < 0.02f)
                continue;

            // The channel sum stays fixed at 1.4 times the voice signal, so the right channel's
            // share reads the pan position directly.
            const double pan = right / (left + right);
            // The pan swings 0.35 either side of centre, at 0.5 Hz with rotary off and 7 Hz at
            // full rotary. Its extreme, 0.85 of 1.4, is the 1.19 that the bounds test uses.
            const double expected = 0.5 + 0.35 * std::sin (twoPi * rate * (n + 1) / sampleRate);
            ASSERT_NEAR (pan, expected, 1e-3) << "sample " << n;
            // A share above 0.5 within the first 2000 samples (about 42 ms) shows the swing starts
            // towards channel 1, on the positive half of the sine.
            if (n < 2000 && pan > 0.5)
                movedRightFirst = true;
        }
        EXPECT_TRUE (movedRightFirst);
    }

    // A one-channel buffer gets only the (1 - p) share: the left channel of a stereo render.
    VoiceRig stereo (only (2)), mono (only (2));
    stereo.synth.noteOn (1, 69, 1.0f);
    mono.synth.noteOn (1, 69, 1.0f);
    const auto wide = stereo.render (4096);
    const auto narrow = mono.render (4096, 1);
    for (int n = 0; n < 4096; ++n)
        ASSERT_EQ (narrow.getSample (0, n), wide.getSample (0, n));
}

TEST (OrganVoice, PercussionDecaysByOneOverEInTwoHundredMillisecondsWhileHeld)
{
    // Drawbars at 0: what sounds is the percussion alone on the 4' and 2 2/3' partials.
    Settings s;
    s.perc = 1.0f;
    VoiceRig rig (s);
    rig.synth.noteOn (1, 57, 1.0f);
    // Half a second of audio covers both measuring windows, which start at 0.1 s and 0.3 s.
    const auto out = rig.renderMono ((int) (0.5 * sampleRate));

    const auto window = (size_t) (0.02 * sampleRate); // a whole number of periods of both partials
    const float early = rms (out, (size_t) (0.1 * sampleRate), window);
    const float late = rms (out, (size_t) (0.3 * sampleRate), window);
    EXPECT_GT (early, 0.05f);
    // The windows start 0.2 s apart, so a 200 ms time constant leaves exp(-1) = 0.368 of the early
    // RMS.
    EXPECT_NEAR (late / early, std::exp (-1.0f), 0.01f);

    // It starts a full 1.0 above the drawbars: at "perc" 0 the same note is silent.
    s.perc = 0.0f;
    VoiceRig silent (s);
    silent.synth.noteOn (1, 57, 1.0f);
    const auto none = silent.renderMono (4800);
    EXPECT_EQ (rms (none, 0, none.size()), 0.0f);
}

TEST (OrganVoice, ReleaseFadesInAbout74msAndFreesTheVoice)
{
    VoiceRig rig (only (2));
    rig.synth.noteOn (1, 69, 1.0f);
    // 100 ms at full level lets the attack settle before the key is released.
    rig.render (4800);
    // The final true is JUCE's allowTailOff, so the voice fades out instead of stopping at once.
    rig.synth.noteOff (1, 69, 0.0f, true);

    const int millisecond = (int) (sampleRate / 1000.0);
    int freedAfter = -1;
    // Renders one millisecond at a time and records the first millisecond after which no voice is
    // active. If the voice is still active after 100 ms, freedAfter stays -1 and fails the range
    // check.
    for (int ms = 1; ms <= 100 && freedAfter < 0; ++ms)
    {
        rig.render (millisecond);
        if (rig.activeVoices() == 0)
            freedAfter = ms;
    }

    // 8 ms time constant: 1e-4 is reached after 8 ms x ln(1e4) = 73.7 ms.
    EXPECT_GE (freedAfter, 73);
    EXPECT_LE (freedAfter, 75);
    // Once the voice is freed, the output is exactly zero.
    EXPECT_EQ (rig.render (1024).getMagnitude (0, 1024), 0.0f);
}

TEST (OrganVoice, VibratoSwingsThePitchBySixThousandthsOfAnOctave)
{
    for (const float depth : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (depth);
        Settings s = only (2);
        s.vibrato = depth;
        VoiceRig rig (s);
        rig.synth.noteOn (1, 69, 1.0f);
        // Skipping the first 960 samples (20 ms) keeps the attack out of the pitch estimates.
        const auto frequencies = zeroCrossingFrequencies (rig.renderMono ((int) sampleRate), 960);

        const auto [low, high] = std::minmax_element (frequencies.begin(), frequencies.end());
        const double swing = 440.0 * (std::pow (2.0, 0.006 * depth) - 1.0); // 1.83 Hz at full depth
        // At depth 0 both bounds collapse to 440 Hz within 0.1, which proves a steady pitch.
        EXPECT_NEAR (*high, 440.0 + swing, 0.1);
        // The low end is 440 x 2^-0.006, about 438.17 Hz, so the swing is symmetric in pitch
        // rather than in hertz.
        EXPECT_NEAR (*low, 440.0 * std::pow (2.0, -0.006 * depth), 0.1);

        if (depth > 0.0f)
        {
            // 6.4 Hz: count the upward passes through 440 Hz over one second.
            int cycles = 0;
            for (size_t i = 1; i < frequencies.size(); ++i)
                cycles += (frequencies[i - 1] < 440.0 && frequencies[i] >= 440.0) ? 1 : 0;
            EXPECT_NEAR (cycles, 6.4, 1.0);
        }
    }
}

TEST (OrganVoice, ANinthNoteStealsAVoice)
{
    // The test expects eight voices: eight held notes fill them all, and a ninth note must take
    // one over and sound.
    VoiceRig rig (only (2));
    for (int note = 60; note < 68; ++note)
        rig.synth.noteOn (1, note, 1.0f);
    rig.render (256);
    EXPECT_EQ (rig.activeVoices(), 8);

    rig.synth.noteOn (1, 72, 1.0f);
    rig.render (256);
    EXPECT_EQ (rig.activeVoices(), 8);

    bool ninthSounds = false;
    for (int i = 0; i < OrganSynth::numVoices; ++i)
        ninthSounds |= rig.synth.getVoice (i)->getCurrentlyPlayingNote() == 72;
    EXPECT_TRUE (ninthSounds);
}

// The same note is rendered with and without pitch wheel, modulation, channel volume at 0,
// polyphonic aftertouch and channel pressure. Both renders must give identical samples on both
// channels.
TEST (OrganVoice, PitchWheelAndControllersChangeNothing)
{
    juce::MidiBuffer plain, busy;
    plain.addEvent (juce::MidiMessage::noteOn (1, 64, 1.0f), 0);
    busy = plain;
    for (int position = 100; position < 4000; position += 300)
    {
        // The wheel value is (position x 7) mod 16384, which keeps it in the 14-bit range while
        // still sending many different bends.
        busy.addEvent (juce::MidiMessage::pitchWheel (1, (position * 7) % 16384), position);
        busy.addEvent (juce::MidiMessage::controllerEvent (1, 1, position % 128), position);  // modulation
        busy.addEvent (juce::MidiMessage::controllerEvent (1, 7, 0), position);               // channel volume
        busy.addEvent (juce::MidiMessage::aftertouchChange (1, 64, 100), position);
        busy.addEvent (juce::MidiMessage::channelPressureChange (1, 90), position);
    }

    VoiceRig a (only (2)), b (only (2));
    const auto expected = a.render (4096, 2, plain);
    const auto actual = b.render (4096, 2, busy);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < 4096; ++n)
            ASSERT_EQ (actual.getSample (ch, n), expected.getSample (ch, n));
}

TEST (OrganVoice, TheSustainPedalDefersTheRelease)
{
    VoiceRig rig (only (2));
    rig.synth.noteOn (1, 69, 1.0f);
    rig.synth.handleSustainPedal (1, true);
    // The key is released while the pedal is down, so the release must wait for the pedal.
    rig.synth.noteOff (1, 69, 0.0f, true);

    const auto held = rig.renderMono ((int) (0.2 * sampleRate));
    EXPECT_EQ (rig.activeVoices(), 1);
    // The level over the last 2400 samples of the 200 ms render must match the level just after
    // the attack, from 20 ms on, so nothing has faded.
    EXPECT_NEAR (rms (held, held.size() - 2400, 2400), rms (held, 960, 2400), 2e-3f);

    rig.synth.handleSustainPedal (1, false);
    // 80 ms after the pedal lifts is longer than the roughly 74 ms release, so the voice must be
    // free.
    rig.render ((int) (0.08 * sampleRate));
    EXPECT_EQ (rig.activeVoices(), 0);
}

TEST (OrganVoice, HighNotesWithEveryPartialStayFiniteAndBounded)
{
    Settings loud;
    loud.bars.fill (1.0f);
    loud.perc = loud.vibrato = loud.rotary = 1.0f;

    VoiceRig rig (loud);
    // Notes 120 to 127 with every drawbar up: the 8x partial of note 127 lies far above the 24 kHz
    // Nyquist limit.
    for (int note = 120; note < 128; ++note)
        rig.synth.noteOn (1, note, 1.0f);

    const auto buffer = rig.render ((int) sampleRate);
    // The bound checked next is 8 voices x 11 x 0.18 x 1.19 = 18.85.
    ASSERT_TRUE (test::allFinite (buffer));

    // Eleven unit partials at most, times 0.18 and the 1.19 pan extreme, per voice.
    EXPECT_LE (buffer.getMagnitude (0, buffer.getNumSamples()), 8 * 11 * 0.18f * 1.19f);
}

TEST (OrganVoice, RenderedAloneItSoundsAsTheOrganSynthesiserRendersIt)
{
    // The organ renders its voices together; a plain synthesiser renders a voice on its own,
    // reading the live values itself. Both must give the same samples.
    Settings rich = only (0, 0.7f);
    rich.bars[3] = 0.5f;
    rich.bars[8] = 0.3f;
    rich.perc = 0.6f;
    rich.vibrato = 0.8f;
    rich.rotary = 0.5f;

    VoiceRig organ (rich);
    std::array<std::atomic<float>, Params::count> values {};
    Params::LiveValues live {};
    for (size_t row = 0; row < Params::count; ++row)
    {
        values[row] = row < Params::numDrawbars ? rich.bars[row] : 0.0f;
        live[row] = &values[row];
    }
    // The switch rows are set separately from the drawbars, with the same values the rig's apply()
    // writes.
    values[Params::perc] = rich.perc;
    values[Params::vibrato] = rich.vibrato;
    values[Params::rotary] = rich.rotary;

    juce::Synthesiser plain;
    plain.addSound (new OrganSound());
    // A single OrganVoice that reads the test's own values; OrganSound gives it something to play.
    plain.addVoice (new OrganVoice (live));
    // Sets the sample rate before rendering, as the rig does with prepare().
    plain.setCurrentPlaybackSampleRate (sampleRate);

    juce::MidiBuffer midi;
    // A note-on at sample 10 and a note-off at 3000, inside one 4096-sample block, exercise a
    // start and a release in the middle of the block.
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.7f), 10);
    midi.addEvent (juce::MidiMessage::noteOff (1, 64), 3000);

    const auto expected = organ.render (4096, 2, midi);
    juce::AudioBuffer<float> actual (2, 4096);
    actual.clear();
    plain.renderNextBlock (actual, midi, 0, 4096);

    // Guards against two silent renders comparing equal.
    ASSERT_GT (expected.getMagnitude (0, 4096), 0.01f);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i)) << "channel " << channel << ", sample " << i;
}
