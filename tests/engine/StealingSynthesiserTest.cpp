// The allocation-free voice stealer against the framework's own policy: driven identically,
// both synthesisers must steal the same voice in every situation.
#include "AllocationCounter.h"
#include "engine/StealingSynthesiser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Plays nothing; a released note keeps sounding (a long tail) until it is stolen, so that
    // released voices stay candidates for stealing.
    struct TailVoice : juce::SynthesiserVoice
    {
        // Counts startNote calls; stolenNote finds the voice a new note took by seeing which
        // voice's count went up.
        int starts = 0;
        // Null lets the voice play any non-null sound; fill sets it only in layered runs.
        const juce::SynthesiserSound* onlySound = nullptr; // null: any sound

        bool canPlaySound (juce::SynthesiserSound* sound) override
        {
            return sound != nullptr && (onlySound == nullptr || sound == onlySound);
        }
        // Only counts: the framework records the note, channel and key state on the voice itself.
        void startNote (int, float, juce::SynthesiserSound*, int) override { ++starts; }
        // A note-off with tail-off keeps the note, so the voice stays active and stays a stealing
        // candidate; only a hard stop frees it at once.
        void stopNote (float, bool allowTailOff) override
        {
            if (! allowTailOff)
                clearCurrentNote();
        }
        void pitchWheelMoved (int) override {}
        void controllerMoved (int, int) override {}
        using juce::SynthesiserVoice::renderNextBlock;
        // The using-declaration keeps the base class's other renderNextBlock overload visible next
        // to this override; nothing is rendered.
        void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    };

    struct AnyNote : juce::SynthesiserSound
    {
        // Matches every note and channel, so with one sound every voice can take any key.
        bool appliesToNote (int) override    { return true; }
        bool appliesToChannel (int) override { return true; }
    };

    // A second layer below middle C, for synthesisers whose voices each play one sound only.
    struct LowerHalf : juce::SynthesiserSound
    {
        // Below middle C only: a note under 60 matches both sounds in a layered synthesiser and so
        // starts two voices.
        bool appliesToNote (int note) override { return note < 60; }
        bool appliesToChannel (int) override   { return true; }
    };

    enum class Kind { on, off, pedalDown, pedalUp, sostenutoDown, sostenutoUp };

    struct Event
    {
        // For pedal events the note is unused and stays 0.
        Kind kind;
        int note = 0;
        int channel = 1;
    };

    Event on (int note, int channel = 1)  { return { Kind::on, note, channel }; }
    Event off (int note, int channel = 1) { return { Kind::off, note, channel }; }
    // Pedal events on channel 1; tests that need another channel build an Event directly.
    const Event pedalDown { Kind::pedalDown }, pedalUp { Kind::pedalUp };
    const Event sostenutoDown { Kind::sostenutoDown }, sostenutoUp { Kind::sostenutoUp };

    void apply (juce::Synthesiser& synth, const Event& event)
    {
        switch (event.kind)
        {
            case Kind::on:            synth.noteOn (event.channel, event.note, 0.8f); break;
            // The last argument lets the tail sound, so a released TailVoice keeps its note, as
            // the situations expect.
            case Kind::off:           synth.noteOff (event.channel, event.note, 0.0f, true); break;
            case Kind::pedalDown:     synth.handleSustainPedal (event.channel, true); break;
            case Kind::pedalUp:       synth.handleSustainPedal (event.channel, false); break;
            case Kind::sostenutoDown: synth.handleSostenutoPedal (event.channel, true); break;
            case Kind::sostenutoUp:   synth.handleSostenutoPedal (event.channel, false); break;
        }
    }

    // With layers, even voices play only the full-range sound and odd voices only the lower one.
    void fill (juce::Synthesiser& synth, int numVoices, bool layered = false)
    {
        synth.setCurrentPlaybackSampleRate (48000.0);
        // The synthesiser takes ownership; the returned pointer is kept only to tie layered voices
        // to their sound.
        auto* anyNote = synth.addSound (new AnyNote());
        auto* lowerHalf = layered ? synth.addSound (new LowerHalf()) : nullptr;

        for (int i = 0; i < numVoices; ++i)
        {
            auto* voice = new TailVoice();
            if (layered)
                voice->onlySound = i % 2 == 0 ? anyNote : lowerHalf;
            synth.addVoice (voice);
        }
    }

    // The cast holds because fill adds nothing but TailVoice.
    TailVoice& voiceOf (juce::Synthesiser& synth, int index) { return *static_cast<TailVoice*> (synth.getVoice (index)); }

    // What a voice shows to the outside: enough to tell any two different steals apart.
    std::string describe (juce::Synthesiser& synth)
    {
        std::string text;
        for (int i = 0; i < synth.getNumVoices(); ++i)
        {
            auto& voice = voiceOf (synth, i);
            // Each voice becomes note/starts plus k, p and s for key, sustain and sostenuto, e.g.
            // "60/1kp "; a free voice shows -1 as its note, so any difference in which voice was
            // stolen or restarted changes the text.
            text += std::to_string (voice.getCurrentlyPlayingNote()) + "/" + std::to_string (voice.starts)
                  + (voice.isKeyDown() ? "k" : "") + (voice.isSustainPedalDown() ? "p" : "")
                  + (voice.isSostenutoPedalDown() ? "s" : "") + " ";
        }
        return text;
    }

    // The framework's synthesiser and ours, with the same voices, driven by the same events.
    struct SynthPair
    {
        juce::Synthesiser framework;
        StealingSynthesiser ours;

        // Both are filled identically, so voice i of one corresponds to voice i of the other.
        explicit SynthPair (int numVoices, bool layered = false)
        {
            fill (framework, numVoices, layered);
            fill (ours, numVoices, layered);
        }

        void play (const Event& event)
        {
            apply (framework, event);
            apply (ours, event);
        }

        // Checks ours only; after each event the descriptions are compared, so the framework is in
        // the same state.
        bool allVoicesBusy()
        {
            for (int i = 0; i < ours.getNumVoices(); ++i)
                if (! ours.getVoice (i)->isVoiceActive())
                    return false;
            return true;
        }
    };

    struct Situation
    {
        const char* name;
        int numVoices;
        std::vector<Event> before;
        int newNote;
        // The note the stolen voice was playing before the new note, not the new note.
        int expectedStolenNote;
    };

    // Note-ons on channel 1 in the given order, so earlier notes are the older ones.
    std::vector<Event> held (std::initializer_list<int> notes)
    {
        std::vector<Event> events;
        for (int note : notes)
            events.push_back (on (note));
        return events;
    }

    // Takes the left side by value and appends, so situations can chain event lists.
    std::vector<Event> operator+ (std::vector<Event> a, const std::vector<Event>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    const std::vector<Situation>& situations()
    {
        // First case traced: all 8 voices are held, 60 is lowest and 72 highest so both are kept,
        // and the oldest of the rest is 62.
        static const std::vector<Situation> table {
            { "eight held keys: the oldest key that is neither lowest nor highest",
              8, held ({ 60, 62, 64, 65, 67, 69, 71, 72 }), 74, 62 },
            { "the oldest keys are the lowest and the highest: both protected",
              8, held ({ 36, 96, 60, 62, 64, 65, 67, 69 }), 70, 60 },
            { "a key already sounding takes its own voice back",
              8, held ({ 60, 62, 64, 65, 67, 69, 71, 72 }), 67, 67 },
            { "a released note goes before older held keys",
              8, held ({ 60, 62, 64, 65, 67, 69, 71, 72 }) + std::vector<Event> { off (69) }, 74, 69 },
            { "of two released notes the one started first goes",
              8, held ({ 60, 62, 64, 65, 67, 69, 71, 72 }) + std::vector<Event> { off (69), off (65) }, 74, 65 },
            { "a released lowest note is not protected",
              8, held ({ 40, 62, 64, 65, 67, 69, 71, 72 }) + std::vector<Event> { off (40) }, 74, 40 },
            { "a released highest note is not protected",
              8, held ({ 84, 62, 64, 65, 67, 69, 71, 72 }) + std::vector<Event> { off (84) }, 50, 84 },
            { "notes held by the sustain pedal go before keys held down",
              8, std::vector<Event> { pedalDown } + held ({ 60, 62, 64, 65, 67, 69, 71, 72 })
                     + std::vector<Event> { off (67), off (64) }, 74, 64 },
            { "a released note goes before an older one the pedal holds on another channel",
              8, std::vector<Event> { Event { Kind::pedalDown, 0, 2 }, on (60), on (62, 2) } + held ({ 64, 65, 67, 69, 71, 72 })
                     + std::vector<Event> { off (62, 2), off (67) }, 74, 67 },
            { "a lowest note held by the sustain pedal stays protected",
              8, std::vector<Event> { pedalDown, on (40), off (40) } + held ({ 62, 64, 65, 67, 69, 71, 72 }), 74, 62 },
            { "after the pedal lifts its notes are released",
              8, std::vector<Event> { pedalDown } + held ({ 60, 62, 64, 65, 67, 69, 71, 72 })
                     + std::vector<Event> { off (71), off (65), pedalUp }, 74, 65 },
            { "notes caught by the sostenuto pedal count as held",
              8, held ({ 60, 62, 64 }) + std::vector<Event> { sostenutoDown, off (62), off (64) }
                     + held ({ 65, 67, 69, 71, 72 }), 74, 62 },
            { "only released notes: the one started first goes, low or high",
              8, held ({ 40, 62, 64, 65, 67, 69, 71, 90 })
                     + std::vector<Event> { off (62), off (40), off (90), off (64), off (65), off (67), off (69), off (71) }, 74, 40 },
            { "two held keys only: the highest goes, the bass stays",
              2, held ({ 40, 70 }), 55, 70 },
            { "two held keys, the high one first: still the highest goes",
              2, held ({ 70, 40 }), 55, 70 },
            { "a single voice is reused",
              1, held ({ 40 }), 50, 40 },
            { "the same note on two channels: the first voice in the list is the protected lowest",
              4, std::vector<Event> { on (40, 1), on (40, 2), on (60, 1), on (80, 1) }, 70, 40 },
        };
        return table;
    }

    // Plays the situation on both synthesisers; returns the note the new note took the voice of.
    int stolenNote (SynthPair& pair, const Situation& situation)
    {
        for (const auto& event : situation.before)
            pair.play (event);

        // EXPECT rather than ASSERT: a situation that does not fill every voice is reported but
        // still played out.
        EXPECT_TRUE (pair.allVoicesBusy()) << "the new note must have to steal";

        // Snapshot of ours before the new note, to name the note of the voice that restarts.
        std::vector<int> notesBefore, startsBefore;
        for (int i = 0; i < situation.numVoices; ++i)
        {
            notesBefore.push_back (voiceOf (pair.ours, i).getCurrentlyPlayingNote());
            startsBefore.push_back (voiceOf (pair.ours, i).starts);
        }

        pair.play (on (situation.newNote));

        // Equal descriptions mean the framework stole the same voice and left every flag the same.
        EXPECT_EQ (describe (pair.ours), describe (pair.framework));

        // The first voice whose count rose is the stolen one; its old note is returned.
        for (int i = 0; i < situation.numVoices; ++i)
            if (voiceOf (pair.ours, i).starts != startsBefore[(size_t) i])
                return notesBefore[(size_t) i];

        return -1;
    }
}

TEST (StealingSynthesiser, StealsTheVoiceTheFrameworkWouldInEachSituation)
{
    for (const auto& situation : situations())
    {
        SCOPED_TRACE (situation.name);
        // A fresh pair per situation, so no state carries over between cases.
        SynthPair pair (situation.numVoices);
        EXPECT_EQ (stolenNote (pair, situation), situation.expectedStolenNote);
    }
}

TEST (StealingSynthesiser, MatchesTheFrameworkOverLongRandomPerformances)
{
    // Random keys, releases and pedals on two channels, compared after every event; in the
    // layered runs a low note sounds two voices, each of which plays only its own sound.
    struct Run { int numVoices; bool layered; };

    // Three plain sizes and one layered run, where a low note occupies two voices.
    for (const auto [numVoices, layered] : { Run { 3, false }, Run { 8, false }, Run { 16, false }, Run { 8, true } })
    {
        SCOPED_TRACE (std::to_string (numVoices) + (layered ? " voices, layered" : " voices"));
        SynthPair pair (numVoices, layered);
        // Fixed seed per run, so a failing step reproduces exactly.
        juce::Random random (numVoices + (layered ? 100 : 0));
        int steals = 0;

        for (int step = 0; step < 20000; ++step)
        {
            // Channel 1 or 2, notes 36 to 83; the roll gives 55% note-ons, 35% note-offs and the
            // rest split among the four pedal moves.
            const int channel = 1 + random.nextInt (2);
            const int note = 36 + random.nextInt (48);
            const int roll = random.nextInt (100);

            Event event = roll < 55 ? on (note, channel)
                        : roll < 90 ? off (note, channel)
                        : roll < 93 ? Event { Kind::pedalDown, 0, channel }
                        : roll < 96 ? Event { Kind::pedalUp, 0, channel }
                        : roll < 98 ? Event { Kind::sostenutoDown, 0, channel }
                                    : Event { Kind::sostenutoUp, 0, channel };

            // Counted before playing: a note-on while every voice is active must steal.
            if (event.kind == Kind::on && pair.allVoicesBusy())
                ++steals;

            pair.play (event);

            const auto ours = describe (pair.ours);
            const auto framework = describe (pair.framework);
            // ASSERT stops the run at the first divergence, since later steps would only repeat
            // it.
            ASSERT_EQ (ours, framework) << "after step " << step;
        }

        // Proves the random runs really exercise the stealer rather than mostly finding free
        // voices.
        EXPECT_GT (steals, 1000);
    }
}

TEST (StealingSynthesiser, StealingAllocatesNothing)
{
    if (! test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";

    // Eight held notes occupy all voices first, so only the steals are counted.
    const auto allocationsOverSteals = [] (juce::Synthesiser& synth)
    {
        fill (synth, 8);
        for (int note = 40; note < 48; ++note)
            synth.noteOn (1, note, 0.8f);

        test::AllocationCounter counter;
        for (int i = 0; i < 1000; ++i)
            synth.noteOn (1, 48 + i % 40, 0.8f); // every note-on steals
        return counter.count();
    };

    juce::Synthesiser framework;
    StealingSynthesiser ours;

    // A positive count for the framework shows the counter is working, so zero for ours is
    // meaningful.
    EXPECT_GT (allocationsOverSteals (framework), 0) << "the framework's stealer allocates: the counter must see it";
    EXPECT_EQ (allocationsOverSteals (ours), 0);
}
