// The LV2 edition with control ports: the organ's C face behind plain LV2 ports, for hosts that
// build their controls from ports alone (the framework's LV2 client offers its parameters only as
// LV2 properties). No editor: the host's generic controls are the interface. MIDI learn and
// Program Change are the host's work here, mapping controllers and programs onto the ports.
#include "engine/ParameterRange.h"
#include "face/OrganFace.h"
#include "lv2/PortLayout.h"

#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#ifndef RUV_LV2_PORTS_URI
  #error "RUV_LV2_PORTS_URI names the plug-in (cmake/Options.cmake)"
#endif

namespace
{
    // One instance as the host holds it: the organ, where the host put each port, and the URID
    // of a MIDI event. Control ports are only read.
    struct Instance
    {
        RuvOrgan* organ = nullptr;
        LV2_URID midiEvent = 0;
        std::array<const float*, Params::count> controls {};
        const LV2_Atom_Sequence* midiIn = nullptr;
        float* left = nullptr;
        float* right = nullptr;
    };

    LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features)
    {
        const LV2_URID_Map* map = nullptr;
        for (auto* feature = features; feature != nullptr && *feature != nullptr; ++feature)
            if (std::strcmp ((*feature)->URI, LV2_URID__map) == 0)
                map = static_cast<const LV2_URID_Map*> ((*feature)->data);

        if (map == nullptr)
            return nullptr;

        auto* organ = ruv_organ_create (sampleRate);
        if (organ == nullptr)
            return nullptr;

        auto* instance = new Instance;
        instance->organ = organ;
        instance->midiEvent = map->map (map->handle, LV2_MIDI__MidiEvent);
        return instance;
    }

    void connectPort (LV2_Handle handle, std::uint32_t port, void* data)
    {
        auto& instance = *static_cast<Instance*> (handle);
        if (port < Params::count)
            instance.controls[port] = static_cast<const float*> (data);
        else if (port == Lv2Ports::midiIn)
            instance.midiIn = static_cast<const LV2_Atom_Sequence*> (data);
        else if (port == Lv2Ports::left)
            instance.left = static_cast<float*> (data);
        else if (port == Lv2Ports::right)
            instance.right = static_cast<float*> (data);
    }

    // Each activation starts as a freshly made organ, as a VST3 host's activation prepares the
    // plug-in afresh: the same first samples.
    void activate (LV2_Handle handle)
    {
        ruv_organ_restart (static_cast<Instance*> (handle)->organ);
    }

    void run (LV2_Handle handle, std::uint32_t frames)
    {
        auto& instance = *static_cast<Instance*> (handle);

        // Each port once, before the block, held as the plug-in holds a host's automation of it
        // (clamped, infinities included, and on its step), so both play the same floats; a NaN
        // leaves the last value.
        for (std::size_t row = 0; row < Params::count; ++row)
        {
            if (instance.controls[row] == nullptr)
                continue;
            const float portValue = *instance.controls[row];
            if (! std::isnan (portValue))
                ruv_organ_set (instance.organ, (int) row, Params::asHostsHoldIt (Params::table[row], Lv2Ports::toParameter (row, portValue)));
        }

        if (instance.midiIn != nullptr)
        {
            const auto lastFrame = (std::int64_t) std::max<std::uint32_t> (frames, 1) - 1;
            LV2_ATOM_SEQUENCE_FOREACH (instance.midiIn, event)
            {
                const auto size = event->body.size;
                if (event->body.type != instance.midiEvent || size < 1 || size > 3)
                    continue; // system exclusive and anything not MIDI
                const auto* bytes = reinterpret_cast<const std::uint8_t*> (event + 1);
                ruv_organ_midi (instance.organ, (int) std::clamp<std::int64_t> (event->time.frames, 0, lastFrame),
                                bytes[0], size > 1 ? bytes[1] : 0, size > 2 ? bytes[2] : 0);
            }
        }

        ruv_organ_process (instance.organ, instance.left, instance.right, (int) frames);
    }

    void deactivate (LV2_Handle) {}

    void cleanup (LV2_Handle handle)
    {
        auto* instance = static_cast<Instance*> (handle);
        ruv_organ_destroy (instance->organ);
        delete instance;
    }

    const void* extensionData (const char*) { return nullptr; }
}

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (std::uint32_t index)
{
    static const LV2_Descriptor descriptor { RUV_LV2_PORTS_URI, instantiate, connectPort, activate, run,
                                             deactivate, cleanup, extensionData };
    return index == 0 ? &descriptor : nullptr;
}
