// Counts heap allocations made on the audio thread while processBlock runs.
#include "AllocationCounter.h"
#include "SessionDriving.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <new>
#include <thread>

namespace
{
    // Keeps each allocation observable, so that the compiler cannot drop an allocate-free pair.
    void* volatile escape = nullptr;

    // Each case frees through escape immediately after keep, so only one allocation at a time is
    // live.
    void keep (void* pointer) { escape = pointer; }
}

TEST (Realtime, TheCounterSeesEveryWayOfAllocatingOnThisThread)
{
    // When the counter is unavailable the tests are skipped, so they check nothing in those
    // builds.
    if (! test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";

    // Each case makes exactly one allocation and frees it; frees are not counted, so every case
    // expects a count of 1.
    struct Case { const char* what; std::function<void()> allocateOnceAndFree; };
    const Case cases[] = {
        { "malloc",          [] { keep (std::malloc (24)); std::free (escape); } },
        { "calloc",          [] { keep (std::calloc (3, 8)); std::free (escape); } },
        { "realloc",         [] { keep (std::realloc (nullptr, 24)); std::free (escape); } },
        { "aligned_alloc",   [] { keep (std::aligned_alloc (64, 128)); std::free (escape); } },
        { "posix_memalign",  [] { void* p = nullptr; EXPECT_EQ (posix_memalign (&p, 64, 128), 0); keep (p); std::free (escape); } },
        { "memalign",        [] { keep (memalign (64, 128)); std::free (escape); } },
        { "new",             [] { keep (new int (1)); delete static_cast<int*> (escape); } },
        { "new[]",           [] { keep (new int[16]); delete[] static_cast<int*> (escape); } },
        { "new nothrow",     [] { keep (new (std::nothrow) int (1)); delete static_cast<int*> (escape); } },
        { "new[] nothrow",   [] { keep (new (std::nothrow) int[16]); delete[] static_cast<int*> (escape); } },
        { "new aligned",     [] { struct alignas (64) Wide { float v[16]; }; keep (new Wide()); delete static_cast<Wide*> (escape); } },
        { "new[] aligned",   [] { struct alignas (64) Wide { float v[16]; }; keep (new Wide[2]); delete[] static_cast<Wide*> (escape); } },
        { "new aligned nothrow", [] { keep (::operator new (64, std::align_val_t (64), std::nothrow));
                                      ::operator delete (escape, std::align_val_t (64)); } },
    };

    for (const auto& c : cases)
    {
        long count = 0;
        {
            // The count is read while the counter still exists, so it covers exactly the call to
            // the case.
            test::AllocationCounter counter;
            c.allocateOnceAndFree();
            count = counter.count();
        }
        EXPECT_EQ (count, 1) << c.what;
    }

    // Only the counting thread's allocations count.
    std::atomic<int> step { 0 };
    // The other thread waits for step 1, which is set only after the counter exists, so its malloc
    // falls inside the counting window.
    std::thread other ([&]
    {
        while (step.load() == 0)
            std::this_thread::yield();
        keep (std::malloc (24));
        std::free (escape);
        step = 2;
    });

    long count = 0;
    {
        test::AllocationCounter counter;
        step = 1;
        // This thread yields until the other sets 2, so its counter is alive for the whole of the
        // other thread's allocation and free, and a count of 0 shows that allocation was not
        // counted.
        while (step.load() != 2)
            std::this_thread::yield();
        count = counter.count();
    }
    other.join();
    EXPECT_EQ (count, 0);
}

TEST (Realtime, ProcessBlockAllocatesNothingWhileStealingPedallingFloodedAutomatedAndSwitchingPrograms)
{
    if (! test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";

    constexpr int maxBlock = 512;
    OrganProcessor processor;
    // Preparing with the largest block size used below; later blocks only shrink the buffer within
    // that size.
    processor.prepareToPlay (48000.0, maxBlock);

    juce::AudioBuffer<float> buffer (2, maxBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (65536); // a host hands over a buffer with room for its events
    // One block runs before the counted loop; only the 600 blocks below are counted.
    processor.processBlock (buffer, midi);

    // Hardware controllers mapped onto every drawbar and the volume, and played in every block.
    session::mapControllers (processor.editorConnection().midiLearn);

    // Fixed seeds make the block sequence repeat, so the reported block number names the same
    // block on each run.
    juce::Random random (7), hands (8);
    long allocations = 0;
    int firstAllocatingBlock = -1;

    for (int block = 0; block < 600; ++block)
    {
        // Message-thread work between blocks: automation, program changes, on-screen keys.
        test::setParameter (processor.apvts, "bar" + juce::String (1 + block % 9), random.nextFloat());
        test::setParameter (processor.apvts, "drive", random.nextFloat());
        test::setParameter (processor.apvts, "volume", -60.0f + 66.0f * random.nextFloat());
        test::setParameter (processor.apvts, "perc", random.nextFloat());
        test::setParameter (processor.apvts, "vibrato", random.nextFloat());
        test::setParameter (processor.apvts, "rotary", random.nextFloat());
        // Program changes come every 50 blocks and cycle through all four: blocks 0, 50, 100 and
        // 150 load programs 0, 1, 2 and 3, and block 200 loads 0 again.
        if (block % 50 == 0)
            processor.setCurrentProgram ((block / 50) % 4);
        // On-screen keys differ between note-on and note-off: block 0 presses 36 and block 3
        // releases 39, so keys build up until allNotesOff every 11 blocks.
        if (block % 7 == 0)
            processor.keyboardState.noteOn (1, 36 + block % 48, 0.9f);
        if (block % 7 == 3)
            processor.keyboardState.noteOff (1, 36 + block % 48, 0.0f);
        if (block % 11 == 0)
            processor.keyboardState.allNotesOff (1);
        if (block % 60 == 30)
            processor.editorConnection().midiLearn.startLearning (Params::drive); // learns from the next block's controllers
        // Learnt mappings are applied and moves forwarded here, between blocks, outside the
        // counter.
        processor.editorConnection().midiLearn.applyLearnt();
        processor.forwardMovesToHost();

        // Host MIDI: more note-ons than note-offs, so that all eight voices stay busy and
        // every few notes steal one; the sustain pedal goes down for 8 blocks of every 16.
        const int numSamples = block % 5 == 0 ? 1 + random.nextInt (maxBlock) : maxBlock;
        // numSamples runs from 1 to 512; with reallocation avoided, the buffer only shrinks within
        // the 512 samples it already holds.
        buffer.setSize (2, numSamples, false, false, true);
        midi.clear();

        // Three note-ons on channels 1 to 3 against one note-off on channel 1 keep more notes
        // starting than ending.
        for (int i = 0; i < 3; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1 + i, random.nextInt ({ 24, 108 }), 0.8f), random.nextInt (numSamples));
        midi.addEvent (juce::MidiMessage::noteOff (1, random.nextInt ({ 24, 108 })), random.nextInt (numSamples));
        // Controller 64 is sent every 8 blocks, 127 on multiples of 16 and 0 otherwise, so the
        // pedal is down for 8 of every 16 blocks.
        if (block % 8 == 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 16 == 0 ? 127 : 0), 0);
        if (block % 40 == 20)
            midi.addEvent (juce::MidiMessage::controllerEvent (2, 66, 127), 0); // sostenuto
        if (block % 40 == 39)
            midi.addEvent (juce::MidiMessage::controllerEvent (2, 66, 0), 0);
        // All notes off on channel 1 arrives at the last sample of blocks 96, 193, 290 and so on.
        if (block % 97 == 96)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), numSamples - 1);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), random.nextInt (numSamples));
        // The mapped controllers from a generator of their own: the notes and pedals stay the
        // sequence this test has always played.
        for (int bar = 0; bar < 3; ++bar)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 12 + hands.nextInt (9), hands.nextInt (128)), hands.nextInt (numSamples));
        // Controller 11 on channel 2 also comes from the second generator.
        midi.addEvent (juce::MidiMessage::controllerEvent (2, 11, hands.nextInt (128)), hands.nextInt (numSamples));

        // Every 25th block a flood: thousands of notes, pedals and controllers.
        if (block % 25 == 24)
            for (int i = 0; i < 3000; ++i)
            {
                const int channel = 1 + random.nextInt (16);
                // Roll 0 to 4 gives a note-on, 5 to 7 a note-off, 8 a sustain pedal move, and 9
                // any controller, on any of the 16 channels.
                const int roll = random.nextInt (10);
                const auto message = roll < 5 ? juce::MidiMessage::noteOn (channel, random.nextInt (128), (juce::uint8) (1 + random.nextInt (127)))
                                   : roll < 8 ? juce::MidiMessage::noteOff (channel, random.nextInt (128))
                                   : roll < 9 ? juce::MidiMessage::controllerEvent (channel, 64, random.nextInt (128))
                                              : juce::MidiMessage::controllerEvent (channel, random.nextInt (128), random.nextInt (128));
                midi.addEvent (message, random.nextInt (numSamples));
            }

        long count = 0;
        {
            test::AllocationCounter counter;
            processor.processBlock (buffer, midi);
            count = counter.count();
        }

        allocations += count;
        // Only the first allocating block is recorded; the total still counts every one.
        if (count > 0 && firstAllocatingBlock < 0)
            firstAllocatingBlock = block;
    }

    EXPECT_EQ (allocations, 0) << "first in block " << firstAllocatingBlock;
}
