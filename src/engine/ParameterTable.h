#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The instrument's fourteen parameters, declared once: the host's layout, the engine's binding,
// the factory presets, the editor's controls and the tests all read this table.
//
// The ID strings are stored in every saved project, and hosts key automation on a hash of them:
// they never change. Adding a parameter is one row here plus the sound it makes.
namespace Params
{
    // How a value is shown: "90 %" for 0.9, "-10.0 dB" for -10.
    enum class Unit { percent, decibels };

    struct Spec
    {
        const char* id;         // saved in projects
        const char* name;       // the host's name
        const char* caption;    // the editor's caption under the knob
        float minimum;
        float maximum;
        float step;
        float defaultValue;
        float skew;             // NormalisableRange skew: 1 is linear
        Unit unit;
    };

    // Rows in the table's order, which is also the order hosts list them in.
    enum Index : std::size_t
    {
        bar1, bar2, bar3, bar4, bar5, bar6, bar7, bar8, bar9,
        perc, vibrato, rotary, drive, volume,
        count
    };

    // The drawbars are the table's first rows, one per partial of the voice.
    constexpr std::size_t numDrawbars = bar9 - bar1 + 1;

    inline constexpr std::array<Spec, count> table { {
        { "bar1", "16'",     "16'",     0.0f, 1.0f, 0.001f, 0.9f,  1.0f, Unit::percent },
        { "bar2", "5 1/3'",  "5.1/3'",  0.0f, 1.0f, 0.001f, 0.0f,  1.0f, Unit::percent },
        { "bar3", "8'",      "8'",      0.0f, 1.0f, 0.001f, 0.9f,  1.0f, Unit::percent },
        { "bar4", "4'",      "4'",      0.0f, 1.0f, 0.001f, 0.7f,  1.0f, Unit::percent },
        { "bar5", "2 2/3'",  "2.2/3'",  0.0f, 1.0f, 0.001f, 0.0f,  1.0f, Unit::percent },
        { "bar6", "2'",      "2'",      0.0f, 1.0f, 0.001f, 0.4f,  1.0f, Unit::percent },
        { "bar7", "1 3/5'",  "1.3/5'",  0.0f, 1.0f, 0.001f, 0.0f,  1.0f, Unit::percent },
        { "bar8", "1 1/3'",  "1.1/3'",  0.0f, 1.0f, 0.001f, 0.0f,  1.0f, Unit::percent },
        { "bar9", "1'",      "1'",      0.0f, 1.0f, 0.001f, 0.2f,  1.0f, Unit::percent },
        { "perc",    "Percussion", "PERC",   0.0f, 1.0f, 0.001f, 0.3f,  1.0f, Unit::percent },
        { "vibrato", "Vibrato",    "VIB",    0.0f, 1.0f, 0.001f, 0.2f,  1.0f, Unit::percent },
        { "rotary",  "Rotary",     "ROTARY", 0.0f, 1.0f, 0.001f, 0.4f,  1.0f, Unit::percent },
        { "drive",   "Drive",      "DRIVE",  0.0f, 1.0f, 0.001f, 0.25f, 1.0f, Unit::percent },
        // Skew 2.5 gives the upper part of the decibel range the finer resolution.
        { "volume",  "Volume",     "VOLUME", -60.0f, 6.0f, 0.1f, -10.0f, 2.5f, Unit::decibels },
    } };

    // A row left out of the initialiser above would be an empty parameter with no ID.
    constexpr bool everyRowIsFilled()
    {
        for (const auto& spec : table)
            if (spec.id == nullptr || spec.name == nullptr || spec.caption == nullptr)
                return false;
        return true;
    }
    static_assert (everyRowIsFilled(), "one row per Index");

    constexpr const char* idOf (Index index) { return table[index].id; }

    // The row of an ID, or count when no parameter has it.
    constexpr std::size_t indexOf (std::string_view id)
    {
        for (std::size_t i = 0; i < count; ++i)
            if (id == table[i].id)
                return i;
        return count;
    }
}
