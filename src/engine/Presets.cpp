/*
 * Builds the factory presets once and hands out that same list on every call. A helper turns nine
 * drawbar levels and a list of further settings into a preset's ordered (parameter ID, value)
 * pairs. The drawbars come first, then the further settings in the order written.
 */
#include "engine/Presets.h"

#include "engine/ParameterTable.h"

namespace Presets
{
namespace
{
    // The nine drawbars in order, then the further settings in the order given.
    Preset makePreset (const juce::String& name, const float (&drawbars)[Params::numDrawbars],
                       std::initializer_list<std::pair<Params::Index, float>> further)
    {
        Preset preset { name, {} };

        // Relies on the drawbar rows sitting next to each other in the table from bar1, so row
        // bar1 + i holds drawbar i's ID.
        for (size_t i = 0; i < Params::numDrawbars; ++i)
            preset.values.emplace_back (Params::table[Params::bar1 + i].id, drawbars[i]);

        for (const auto& [index, value] : further)
            preset.values.emplace_back (Params::idOf (index), value);

        return preset;
    }
}

const std::vector<Preset>& getFactoryPresets()
{
    // A function-local static, so the list is built on the first call only.
    static const std::vector<Preset> presets {
        makePreset ("Full Gospel", { 0.9f, 0.8f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.6f },
                    { { Params::perc, 0.0f }, { Params::rotary, 0.7f }, { Params::drive, 0.4f } }),
        makePreset ("Jazz Trio",   { 0.9f, 0.0f, 0.8f, 0.6f, 0.0f, 0.0f, 0.0f, 0.0f, 0.3f },
                    { { Params::perc, 0.6f }, { Params::rotary, 0.3f } }),
        makePreset ("Rock 888",    { 0.9f, 0.9f, 0.9f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
                    { { Params::drive, 0.55f }, { Params::rotary, 0.8f } }),
        makePreset ("Flute Stop",  { 0.0f, 0.0f, 0.9f, 0.4f, 0.0f, 0.2f, 0.0f, 0.0f, 0.0f },
                    { { Params::vibrato, 0.4f }, { Params::rotary, 0.15f } }),
    };

    return presets;
}

} // namespace Presets
