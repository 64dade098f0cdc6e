#pragma once

#include "engine/ParameterTable.h"
#include "plugin/SpscQueue.h"
#include "plugin/learn/HostMoves.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <optional>

// Hardware controllers mapped onto the parameters: a drawbar box, an expression pedal, a switch.
//
// A mapping answers one controller number on one MIDI channel, as drawbar boxes send each bar on
// a controller of its own; learning takes the channel the controller came on. Its 0..127 spans
// the parameter's whole range (127 is the top, or the bottom when inverted). A controller belongs
// to one parameter at most. The sustain (64) and sostenuto (66) pedals and the channel-mode
// messages (120..127) keep their meaning and are never learnt. With no mapping nothing here acts:
// every controller does what it did before.
//
// Threads: the message thread is the one writer of the mappings: it learns, forgets, inverts and
// restores. The audio thread reads them (one atomic word per parameter) and moves the parameters
// through HostMoves. A controller that completes a learn is posted back to the message thread,
// which maps it; until then the audio thread plays it as learnt. No lock, no allocation on the
// audio thread.
class MidiLearn : private juce::Timer
{
public:
    struct Mapping
    {
        int channel = 0;    // 1..16
        int controller = 0; // 0..119, not 64 or 66
        bool inverted = false;

        bool operator== (const Mapping& other) const noexcept
        {
            return channel == other.channel && controller == other.controller && inverted == other.inverted;
        }
        bool operator!= (const Mapping& other) const noexcept { return ! operator== (other); }
    };

    using Mappings = std::array<std::optional<Mapping>, Params::count>;

    static constexpr int noParameter = -1;

    explicit MidiLearn (HostMoves& moves);
    ~MidiLearn() override;

    // Whether a mapping can be made at all: a learnable controller on a channel 1..16.
    static bool isLearnable (int controller) noexcept;
    static bool isValid (const Mapping& mapping) noexcept;

    // Message thread ---------------------------------------------------------------------------
    // The next learnable controller moved maps this parameter (replacing its mapping, and taking
    // the controller from any other parameter that had it).
    void startLearning (Params::Index parameter);
    void cancelLearning();
    int learningParameter() const noexcept { return learning.load(); }

    std::optional<Mapping> mappingOf (Params::Index parameter) const noexcept;
    Mappings mappings() const noexcept;
    void setMapping (Params::Index parameter, std::optional<Mapping> mapping);
    void setInverted (Params::Index parameter, bool inverted);
    void forget (Params::Index parameter) { setMapping (parameter, std::nullopt); }
    void forgetAll() { replaceMappings ({}); }
    // Every mapping at once, as a restored project holds them; learning stops. Invalid mappings
    // and second mappings of a controller are left out.
    void replaceMappings (const Mappings& mappings);
    bool hasMappings() const noexcept;

    // Maps what the audio thread learnt; a timer does this on its own once learning started.
    void applyLearnt();

    // "CC 12, channel 1"
    static juce::String describe (const Mapping& mapping);

    // Counts every change of a mapping or of the learning state, on any thread: the editor
    // redraws its marks when it moves.
    int getRevision() const noexcept { return revision.load (std::memory_order_acquire); }

    // Audio thread -----------------------------------------------------------------------------
    // Learns from and plays the block's controller messages. The controller messages stay in the
    // block: the synthesiser ignores them all but the pedals.
    void process (const juce::MidiBuffer& midi) noexcept;

private:
    // One parameter's mapping in one word, so the audio thread reads it whole: 0 for none, else
    // mappedBit | inverted << 12 | (channel - 1) << 8 | controller.
    using Word = juce::uint32;
    static constexpr Word mappedBit = 1u << 31, invertedBit = 1u << 12;
    static Word pack (const Mapping& mapping) noexcept;
    static Mapping unpack (Word word) noexcept;
    static Word keyOf (Word word) noexcept { return word & 0xFFFu; } // channel and controller

    // A controller learnt on the audio thread, for the message thread to map.
    struct Learnt
    {
        int parameter = noParameter;
        Word word = 0;
    };

    HostMoves& moves;
    std::array<std::atomic<Word>, Params::count> words {};
    std::atomic<int> learning { noParameter };
    std::atomic<int> revision { 0 };

    SpscQueue<Learnt, 8> learnt;
    // How many learns the audio thread posted and the message thread mapped: while they differ,
    // the audio thread plays its last learn itself. The audio thread's own: posted, playing.
    std::atomic<juce::uint32> learnsApplied { 0 };
    juce::uint32 learnsPosted = 0;
    Learnt playingLearnt;

    void assign (int parameter, Word word);
    void changed();
    void mappingsChanged();
    void timerCallback() override { applyLearnt(); }

    JUCE_DECLARE_NON_COPYABLE (MidiLearn)
};
