#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <optional>

// Hardware controllers mapped onto the parameters: a drawbar box, an expression pedal, a switch.
//
// A mapping answers one controller number on one MIDI channel, as drawbar boxes send each bar on
// a controller of its own; learning takes the channel the controller came on. Its 0..127 spans
// the parameter's whole range (127 is the top, or the bottom when inverted). The sustain (64)
// and sostenuto (66) pedals and the channel-mode messages (120..127) keep their meaning and are
// never learnt. With no mapping nothing here acts: every controller does what it did before.
//
// Threads: the message thread learns, forgets, inverts and saves; the audio thread reads the
// mappings (one atomic word per parameter), sets the live value the engine reads in the same
// block, and queues the move for the message thread, which tells the host as a hand on the knob
// would (a gesture around the new value). No lock, no allocation on the audio thread.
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
    };

    static constexpr int noParameter = -1;

    explicit MidiLearn (juce::AudioProcessorValueTreeState& state);
    ~MidiLearn() override;

    // Whether a controller number can be mapped at all.
    static bool isLearnable (int controller) noexcept;

    // Message thread ---------------------------------------------------------------------------
    // The next learnable controller moved maps this parameter (replacing its mapping, and taking
    // the controller from any other parameter that had it).
    void startLearning (Params::Index parameter);
    void cancelLearning();
    int learningParameter() const noexcept { return learning.load(); }

    std::optional<Mapping> mappingOf (Params::Index parameter) const noexcept;
    void setMapping (Params::Index parameter, std::optional<Mapping> mapping);
    void setInverted (Params::Index parameter, bool inverted);
    void forget (Params::Index parameter) { setMapping (parameter, std::nullopt); }
    void forgetAll();
    bool hasMappings() const noexcept;

    // "CC 12, channel 1"
    static juce::String describe (const Mapping& mapping);

    // Sends the moves the audio thread made to the host now (the timer does this on its own).
    void forwardMoves();

    // Counts every change of a mapping or of the learning state, on any thread: the editor
    // redraws its marks when it moves.
    int getRevision() const noexcept { return revision.load (std::memory_order_acquire); }

    // Saved with the project as a child of the parameters' tree, only when there is a mapping, so
    // that a project without one is saved exactly as before. Readers that do not know it skip it.
    static const juce::Identifier treeType;
    juce::ValueTree toTree() const;
    // Takes what is sound from a saved tree, piece by piece: unknown parameters, numbers out of
    // range, wrong types and second mappings of a controller are left out. An invalid tree
    // (no part saved) clears every mapping, as the project had none.
    void fromTree (const juce::ValueTree& tree);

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

    juce::AudioProcessorValueTreeState& state;
    std::array<juce::RangedAudioParameter*, Params::count> parameters {};
    std::array<std::atomic<float>*, Params::count> liveValues {};
    std::array<std::atomic<Word>, Params::count> words {};
    std::atomic<int> learning { noParameter };
    std::atomic<int> revision { 0 };
    // The last value each parameter's controller gave, until the message thread tells the host.
    std::array<std::atomic<float>, Params::count> movedTo {};
    std::array<std::atomic<bool>, Params::count> moved {};

    void assign (int parameter, Word word) noexcept;
    void changed();
    void startForwarding();
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (MidiLearn)
};
