/*
 * Maps MIDI control-change messages onto parameters and keeps each parameter's mapping packed into
 * one atomic word. The message thread sets the words through startLearning, setMapping and
 * fromTree. The audio thread's process reads those words, claims a pending learn with a
 * compare-exchange, writes the parameter's live value and flags the move. A 30 ms timer on the
 * message thread then runs forwardMoves, which passes each flagged value to the host inside a
 * change gesture. Every change bumps revision, so the editor can poll it instead of being
 * notified.
 */
#include "MidiLearn.h"

#include <algorithm>
#include <cmath>

const juce::Identifier MidiLearn::treeType ("MIDI_LEARN");

namespace
{
    const juce::Identifier mappingType ("MAP"), parameterProperty ("param"), channelProperty ("channel"),
                           controllerProperty ("cc"), invertedProperty ("inverted");

    constexpr int forwardIntervalMs = 30; // the host hears of a move within about a frame of video

    // A whole number in [low, high] from a saved property, or nothing for any other type or value.
    std::optional<int> wholeNumber (const juce::var& value, int low, int high)
    {
        // Only numeric vars are accepted, so the string "3" is rejected. 3.0 gives 3, 3.5 gives
        // nothing, and NaN fails the range test.
        if (! (value.isInt() || value.isInt64() || value.isDouble()))
            return std::nullopt;
        const double number = value;
        if (! (number >= low && number <= high) || number != std::floor (number))
            return std::nullopt;
        return (int) number;
    }
}

MidiLearn::MidiLearn (juce::AudioProcessorValueTreeState& stateToMap) : state (stateToMap)
{
    // Each row's parameter and live-value pointers are looked up once here, so process never
    // searches by string on the audio thread.
    for (size_t row = 0; row < Params::count; ++row)
    {
        parameters[row] = state.getParameter (Params::table[row].id);
        liveValues[row] = state.getRawParameterValue (Params::table[row].id);
        jassert (parameters[row] != nullptr && liveValues[row] != nullptr);
    }
}

MidiLearn::~MidiLearn()
{
    stopTimer();
}

bool MidiLearn::isLearnable (int controller) noexcept
{
    return controller >= 0 && controller < 120 && controller != 64 && controller != 66;
}

MidiLearn::Word MidiLearn::pack (const Mapping& mapping) noexcept
{
    // For example, channel 16, controller 74, inverted packs to 0x80000000 | 0x1000 | 0xF00 | 0x4A
    // = 0x80001F4A. mappedBit keeps even channel 1, controller 0 nonzero, which leaves 0 free to
    // mean no mapping.
    return mappedBit | (mapping.inverted ? invertedBit : 0u)
         | (Word) ((mapping.channel - 1) & 0xF) << 8 | (Word) (mapping.controller & 0x7F);
}

MidiLearn::Mapping MidiLearn::unpack (Word word) noexcept
{
    // The inverse of pack; mappedBit is not read.
    return { (int) ((word >> 8) & 0xF) + 1, (int) (word & 0x7F), (word & invertedBit) != 0 };
}

//==============================================================================
void MidiLearn::startLearning (Params::Index parameter)
{
    // Any parameter that was already waiting to learn is replaced. Forwarding starts now so that
    // the learnt controller's moves reach the host.
    learning = (int) parameter;
    startForwarding();
    changed();
}

void MidiLearn::cancelLearning()
{
    // revision moves only if something was actually being learnt.
    if (learning.exchange (noParameter) != noParameter)
        changed();
}

std::optional<MidiLearn::Mapping> MidiLearn::mappingOf (Params::Index parameter) const noexcept
{
    const Word word = words[parameter].load();
    if (word == 0)
        return std::nullopt;
    return unpack (word);
}

void MidiLearn::setMapping (Params::Index parameter, std::optional<Mapping> mapping)
{
    // An unlearnable controller or a channel outside 1 to 16 is ignored, with no change and no
    // revision.
    if (mapping.has_value() && (! isLearnable (mapping->controller) || mapping->channel < 1 || mapping->channel > 16))
        return;

    assign ((int) parameter, mapping.has_value() ? pack (*mapping) : 0u);
    if (mapping.has_value())
        startForwarding();
    changed();
}

void MidiLearn::setInverted (Params::Index parameter, bool inverted)
{
    // This does nothing for an unmapped parameter. It goes through setMapping, so it keeps the
    // same validation.
    if (auto mapping = mappingOf (parameter))
    {
        mapping->inverted = inverted;
        setMapping (parameter, mapping);
    }
}

void MidiLearn::forgetAll()
{
    for (auto& word : words)
        word = 0;
    learning = noParameter;
    changed();
}

bool MidiLearn::hasMappings() const noexcept
{
    for (const auto& word : words)
        if (word.load() != 0)
            return true;
    return false;
}

juce::String MidiLearn::describe (const Mapping& mapping)
{
    return "CC " + juce::String (mapping.controller) + ", channel " + juce::String (mapping.channel);
}

// A controller belongs to one parameter at most: a new mapping takes it from any other.
void MidiLearn::assign (int parameter, Word word) noexcept
{
    // Only channel and controller are compared, not the inverted bit. For example, if channel 1,
    // CC 7 sits on row 2, assigning it to row 5 clears row 2.
    if (word != 0)
        for (size_t row = 0; row < Params::count; ++row)
            if (const Word other = words[row].load(); (int) row != parameter && other != 0 && keyOf (other) == keyOf (word))
                words[row] = 0;

    words[(size_t) parameter] = word;
}

void MidiLearn::changed()
{
    revision.fetch_add (1);
}

void MidiLearn::startForwarding()
{
    // The timer starts at most once, and the only stopTimer call is in the destructor.
    if (! isTimerRunning())
        startTimer (forwardIntervalMs);
}

//==============================================================================
void MidiLearn::process (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        const auto* bytes = metadata.data;
        // Only 3-byte control changes with a learnable controller number pass; notes, pedals and
        // channel-mode messages are skipped.
        if (metadata.numBytes != 3 || (bytes[0] & 0xF0) != 0xB0 || ! isLearnable (bytes[1]))
            continue;

        const int channel = (bytes[0] & 0x0F) + 1;
        const int controller = bytes[1];
        const int value = bytes[2] & 0x7F;

        int toLearn = learning.load (std::memory_order_relaxed);
        // If the message thread changed or cancelled the learn between the load and this exchange,
        // the exchange fails and nothing is learnt. A controller that is learnt also sets its
        // value in the loop below, on the same message.
        if (toLearn != noParameter && learning.compare_exchange_strong (toLearn, noParameter))
        {
            assign (toLearn, pack ({ channel, controller, false }));
            revision.fetch_add (1, std::memory_order_release);
        }

        const Word key = keyOf (pack ({ channel, controller, false }));
        for (size_t row = 0; row < Params::count; ++row)
        {
            const Word word = words[row].load (std::memory_order_relaxed);
            if (word == 0 || keyOf (word) != key)
                continue;

            // A value of 64 gives 64 / 127 ≈ 0.504, or ≈ 0.496 when inverted. convertFrom0to1 then
            // maps this onto the parameter's real range.
            const float position = (float) value / 127.0f;
            const float normalised = (word & invertedBit) != 0 ? 1.0f - position : position;

            // The engine reads this value in this very block; the host hears of it from the
            // message thread, which sets the parameter to the same value.
            liveValues[row]->store (parameters[row]->convertFrom0to1 (normalised), std::memory_order_relaxed);
            // movedTo is stored before the release store of moved, and forwardMoves reads movedTo
            // only after acquiring moved. Several moves between timer ticks forward only the last
            // value.
            movedTo[row].store (normalised, std::memory_order_relaxed);
            moved[row].store (true, std::memory_order_release);
        }
    }
}

//==============================================================================
void MidiLearn::forwardMoves()
{
    for (size_t row = 0; row < Params::count; ++row)
    {
        // The flag is cleared before the value is read, so a move that lands in between is flagged
        // again for the next pass.
        if (! moved[row].exchange (false, std::memory_order_acquire))
            continue;

        auto& parameter = *parameters[row];
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (movedTo[row].load (std::memory_order_relaxed));
        parameter.endChangeGesture();
    }

}

void MidiLearn::timerCallback()
{
    forwardMoves();
}

//==============================================================================
juce::ValueTree MidiLearn::toTree() const
{
    if (! hasMappings())
        return {};

    // Children are written in table-row order, one per mapped parameter, holding the id as a
    // string together with the channel, controller and inverted flag.
    juce::ValueTree tree (treeType);
    for (size_t row = 0; row < Params::count; ++row)
        if (const auto mapping = mappingOf ((Params::Index) row))
            tree.appendChild (juce::ValueTree (mappingType, { { parameterProperty, juce::String (Params::table[row].id) },
                                                              { channelProperty, mapping->channel },
                                                              { controllerProperty, mapping->controller },
                                                              { invertedProperty, mapping->inverted } }),
                              nullptr);
    return tree;
}

void MidiLearn::fromTree (const juce::ValueTree& tree)
{
    // Mappings are collected here first, and the words are replaced at the end. A tree with no
    // valid children therefore clears every mapping.
    std::array<Word, Params::count> restored {};

    // The first mapping of each parameter and of each controller counts; the rest are ignored.
    // A tree of absurd size is read only as far as there could be sound mappings in it.
    const int childrenToRead = juce::jmin (tree.getNumChildren(), 1024);
    for (int i = 0; i < childrenToRead; ++i)
    {
        const auto child = tree.getChild (i);
        if (! child.hasType (mappingType) || ! child[parameterProperty].isString())
            continue;

        const auto row = Params::indexOf (child[parameterProperty].toString().toStdString());
        const auto channel = wholeNumber (child[channelProperty], 1, 16);
        const auto controller = wholeNumber (child[controllerProperty], 0, 127);
        const auto inverted = child[invertedProperty];
        // A missing inverted property is neither bool nor int, so that child is skipped.
        const bool invertedIsFlag = inverted.isBool() || (inverted.isInt() && ((int) inverted == 0 || (int) inverted == 1));

        // restored[row] != 0 means this parameter already took an earlier child, and the earlier
        // one is kept.
        if (row == Params::count || ! channel || ! controller || ! isLearnable (*controller) || ! invertedIsFlag
            || restored[row] != 0)
            continue;

        const Word word = pack ({ *channel, *controller, (bool) inverted });
        const bool controllerTaken = std::any_of (restored.begin(), restored.end(),
                                                  [word] (Word other) { return other != 0 && keyOf (other) == keyOf (word); });
        if (! controllerTaken)
            restored[row] = word;
    }

    for (size_t row = 0; row < Params::count; ++row)
        words[row] = restored[row];

    // Loading a tree cancels any learn that was pending.
    learning = noParameter;
    if (hasMappings())
        startForwarding();
    changed();
}
