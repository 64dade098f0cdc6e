#include "plugin/learn/MidiLearn.h"

namespace
{
    // A learnt controller's mark shows within a video frame or two. Once started the timer runs on:
    // a learn completed on the audio thread may reach the queue just after a tick found it empty.
    constexpr int applyIntervalMs = 30;
}

MidiLearn::MidiLearn (HostMoves& movesToMake) : moves (movesToMake) {}

MidiLearn::~MidiLearn()
{
    stopTimer();
}

bool MidiLearn::isLearnable (int controller) noexcept
{
    return controller >= 0 && controller < 120 && controller != 64 && controller != 66;
}

bool MidiLearn::isValid (const Mapping& mapping) noexcept
{
    return isLearnable (mapping.controller) && mapping.channel >= 1 && mapping.channel <= 16;
}

MidiLearn::Word MidiLearn::pack (const Mapping& mapping) noexcept
{
    return mappedBit | (mapping.inverted ? invertedBit : 0u)
         | (Word) ((mapping.channel - 1) & 0xF) << 8 | (Word) (mapping.controller & 0x7F);
}

MidiLearn::Mapping MidiLearn::unpack (Word word) noexcept
{
    return { (int) ((word >> 8) & 0xF) + 1, (int) (word & 0x7F), (word & invertedBit) != 0 };
}

//==============================================================================
void MidiLearn::startLearning (Params::Index parameter)
{
    learning = (int) parameter;
    if (! isTimerRunning())
        startTimer (applyIntervalMs);
    moves.startForwarding(); // the learning message itself moves the parameter
    changed();
}

void MidiLearn::cancelLearning()
{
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

MidiLearn::Mappings MidiLearn::mappings() const noexcept
{
    Mappings all;
    for (size_t row = 0; row < Params::count; ++row)
        all[row] = mappingOf ((Params::Index) row);
    return all;
}

void MidiLearn::setMapping (Params::Index parameter, std::optional<Mapping> mapping)
{
    if (mapping.has_value() && ! isValid (*mapping))
        return;

    assign ((int) parameter, mapping.has_value() ? pack (*mapping) : 0u);
    mappingsChanged();
}

void MidiLearn::setInverted (Params::Index parameter, bool inverted)
{
    if (auto mapping = mappingOf (parameter))
    {
        mapping->inverted = inverted;
        setMapping (parameter, mapping);
    }
}

void MidiLearn::replaceMappings (const Mappings& replacement)
{
    std::array<Word, Params::count> restored {};
    for (size_t row = 0; row < Params::count; ++row)
    {
        if (! replacement[row].has_value() || ! isValid (*replacement[row]))
            continue;

        const Word word = pack (*replacement[row]);
        const bool controllerTaken = std::any_of (restored.begin(), restored.end(),
                                                  [word] (Word other) { return other != 0 && keyOf (other) == keyOf (word); });
        if (! controllerTaken)
            restored[row] = word;
    }

    // A learn the audio thread completed before this is not applied over it.
    learning = noParameter;
    for (Learnt item; learnt.pop (item);)
        learnsApplied.fetch_add (1, std::memory_order_release);

    for (size_t row = 0; row < Params::count; ++row)
        words[row] = restored[row];
    mappingsChanged();
}

bool MidiLearn::hasMappings() const noexcept
{
    for (const auto& word : words)
        if (word.load() != 0)
            return true;
    return false;
}

void MidiLearn::applyLearnt()
{
    bool applied = false;
    for (Learnt item; learnt.pop (item);)
    {
        assign (item.parameter, item.word);
        // After the mapping is in place: from now on the audio thread reads it from the table.
        learnsApplied.fetch_add (1, std::memory_order_release);
        applied = true;
    }

    if (applied)
        mappingsChanged();
}

juce::String MidiLearn::describe (const Mapping& mapping)
{
    return "CC " + juce::String (mapping.controller) + ", channel " + juce::String (mapping.channel);
}

// A controller belongs to one parameter at most: a new mapping takes it from any other. Only the
// message thread writes the table, so this check and the writes after it cannot interleave with
// another writer's.
void MidiLearn::assign (int parameter, Word word)
{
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

void MidiLearn::mappingsChanged()
{
    if (hasMappings())
        moves.startForwarding();
    changed();
}

//==============================================================================
void MidiLearn::process (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        const auto* bytes = metadata.data;
        if (metadata.numBytes != 3 || (bytes[0] & 0xF0) != 0xB0 || ! isLearnable (bytes[1]))
            continue;

        const Word message = pack ({ (bytes[0] & 0x0F) + 1, bytes[1], false });
        const int value = bytes[2] & 0x7F;

        int toLearn = learning.load (std::memory_order_relaxed);
        if (toLearn != noParameter && learning.compare_exchange_strong (toLearn, noParameter))
        {
            if (learnt.push ({ toLearn, message }))
            {
                playingLearnt = { toLearn, message };
                ++learnsPosted;
            }
            revision.fetch_add (1, std::memory_order_release);
        }

        // Until the message thread has mapped the last learn, it is played from here: its
        // controller moves its new parameter alone, and that parameter's old controller nothing.
        const bool learnPending = learnsApplied.load (std::memory_order_acquire) != learnsPosted;

        for (size_t row = 0; row < Params::count; ++row)
        {
            Word word = words[row].load (std::memory_order_relaxed);
            if (learnPending && (keyOf (playingLearnt.word) == keyOf (message) || (int) row == playingLearnt.parameter))
                word = (int) row == playingLearnt.parameter ? playingLearnt.word : 0;

            if (word == 0 || keyOf (word) != keyOf (message))
                continue;

            const float position = (float) value / 127.0f;
            moves.move ((Params::Index) row, (word & invertedBit) != 0 ? 1.0f - position : position);
        }
    }
}
