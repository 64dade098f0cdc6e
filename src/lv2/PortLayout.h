#pragma once

#include "engine/ParameterTable.h"

#include <cstdint>

// The ports of the LV2 edition with control ports, all derived from the parameter table: one
// control input per row, in the table's order (its index is the row), then the MIDI input and
// the two audio outputs. The plug-in, the Turtle the build writes and the tests read this.
namespace Lv2Ports
{
    constexpr std::uint32_t midiIn = (std::uint32_t) Params::count;
    constexpr std::uint32_t left = midiIn + 1;
    constexpr std::uint32_t right = left + 1;
    constexpr std::uint32_t count = right + 1;

    // A port shows its parameter in the unit the plug-in's host shows it in: a drawbar at 0.9
    // is 90 on its port, in percent; the volume is in decibels as it is.
    struct PortUnit
    {
        const char* uri;    // LV2's units extension
        float scale;        // port value = parameter value x scale
    };

    constexpr PortUnit unitOf (Params::Unit unit)
    {
        return unit == Params::Unit::decibels ? PortUnit { "http://lv2plug.in/ns/extensions/units#db", 1.0f }
                                              : PortUnit { "http://lv2plug.in/ns/extensions/units#pc", 100.0f };
    }

    // The parameter value a port value stands for; the division rounds correctly, so the port
    // value the Turtle gives for a table or preset value reads back as exactly that value.
    inline float toParameter (std::size_t row, float portValue)
    {
        return portValue / unitOf (Params::table[row].unit).scale;
    }
}
