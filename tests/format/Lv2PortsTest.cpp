// The LV2 edition with control ports hosted through lilv, as an LV2 host hosts it: its ports read
// back as the parameter table, its sound against the VST3's renders of the same values and moves
// (written by ruv_render, see tests/CMakeLists.txt), its presets through lilv's state API, the
// pedals and controllers, and hostile port values.
#include "AllocationCounter.h"
#include "engine/ParameterTable.h"
#include "engine/Presets.h"
#include "Score.h"
#include "lv2/PortLayout.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int renderBlock = 512;     // ruv_render's default, which the VST3 renders used
    constexpr double demoTail = 1.5;     // ruv_render's default tail

    // The host's URID map: every URI gets its place in a list, from 1.
    class UridMap
    {
    public:
        // A linear search. The first call for a URI appends it and returns its 1-based position,
        // and later calls return the same id, so 0 is never handed out.
        LV2_URID map (const char* uri)
        {
            for (size_t i = 0; i < uris.size(); ++i)
                if (uris[i] == uri)
                    return (LV2_URID) i + 1;
            uris.emplace_back (uri);
            return (LV2_URID) uris.size();
        }

        // The C callback given to the plug-in. Its handle is this map, so the object must stay
        // where it is once lv2Map has been handed out.
        LV2_URID_Map lv2Map { this, [] (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*> (handle)->map (uri); } };
        // The feature passed to instantiate and to the state functions; its data points at lv2Map
        // above.
        LV2_Feature feature { LV2_URID__map, &lv2Map };

    private:
        std::vector<std::string> uris;
    };

    // The bundle loaded into a lilv world of its own, with the node URIs the tests ask about.
    struct Lv2World
    {
        // The first member, so it already exists when the constructor loads the bundle and makes
        // nodes in it.
        LilvWorld* world = lilv_world_new();
        const LilvPlugin* plugin = nullptr;
        UridMap urids;

        // Keeps every node it makes until the world is destroyed, so callers can pass the result
        // straight to lilv queries without freeing it.
        LilvNode* uri (const char* text) { nodes.push_back (lilv_new_uri (world, text)); return nodes.back(); }

        Lv2World()
        {
            // The trailing slash marks the bundle as a directory URI.
            auto* bundle = lilv_new_file_uri (world, nullptr, RUV_LV2_PORTS_BUNDLE "/");
            lilv_world_load_bundle (world, bundle);
            lilv_node_free (bundle);
            // Stays nullptr when the bundle holds no plug-in with that URI; each test asserts on
            // that before using it.
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri (RUV_LV2_PORTS_URI));
        }

        ~Lv2World()
        {
            // Nodes are freed first, then the world they were made in.
            for (auto* node : nodes)
                lilv_node_free (node);
            lilv_world_free (world);
        }

    private:
        std::vector<LilvNode*> nodes;
    };

    // One world for the whole test program, built on first use. Every test shares the loaded
    // bundle and the same URID numbers.
    Lv2World& lv2()
    {
        static Lv2World world;
        return world;
    }

    using Bytes = std::vector<std::uint8_t>;
    // A raw MIDI message and the frame within the next run() at which it falls.
    struct TimedMessage { long frame; Bytes bytes; };

    // One instance with the host's own port buffers: the control values the host writes, a MIDI
    // sequence refilled for each run(), and the two outputs.
    class HostedOrgan
    {
    public:
        // Control port buffers indexed by parameter row. Tests write port values here between
        // run() calls, as a host would.
        std::array<float, Params::count> controls {};

        explicit HostedOrgan (bool connectMidi = true, double sampleRate = rate)
        {
            // Only the URID map is offered, in a list that ends with nullptr.
            const LV2_Feature* features[] { &lv2().urids.feature, nullptr };
            instance = lilv_plugin_instantiate (lv2().plugin, sampleRate, features);
            // On failure nothing is connected; ok() reports it, and the destructor skips the
            // cleanup.
            if (instance == nullptr)
                return;
            // Mapped here, not in run(), where the allocation test counts the host's own.
            sequenceType = lv2().urids.map (LV2_ATOM__Sequence);
            midiEventType = lv2().urids.map (LV2_MIDI__MidiEvent);
            for (size_t row = 0; row < Params::count; ++row)
            {
                // Each port starts at its table default converted into the port's unit by the
                // unit's scale, so an untouched organ plays the defaults.
                controls[row] = Params::table[row].defaultValue * Lv2Ports::unitOf (Params::table[row].unit).scale;
                // Control port numbers equal parameter rows.
                lilv_instance_connect_port (instance, (uint32_t) row, &controls[row]);
            }
            // Passing false leaves the MIDI port connected to nullptr, for the unconnected-port
            // test.
            lilv_instance_connect_port (instance, Lv2Ports::midiIn, connectMidi ? midiBuffer.data() : nullptr);
            lilv_instance_connect_port (instance, Lv2Ports::left, left.data());
            lilv_instance_connect_port (instance, Lv2Ports::right, right.data());
            // Every port points into this object's own arrays, so it must stay at this address
            // while the instance lives.
            lilv_instance_activate (instance);
        }

        ~HostedOrgan()
        {
            if (instance != nullptr)
            {
                // Deactivated before it is freed, matching the activate in the constructor.
                lilv_instance_deactivate (instance);
                lilv_instance_free (instance);
            }
        }

        bool ok() const { return instance != nullptr; }
        LilvInstance* get() const { return instance; }

        // One run() of frames, with these messages at frames within it; the output appended.
        void run (int frames, const std::vector<TimedMessage>& messages, std::vector<float>& outLeft, std::vector<float>& outRight)
        {
            // The sequence lives in midiBuffer. Its type is set, then it is cleared to an empty
            // body, then events are appended in the order given, which must be non-decreasing in
            // frame.
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (midiBuffer.data());
            sequence->atom.type = sequenceType;
            lv2_atom_sequence_clear (sequence);
            for (const auto& message : messages)
            {
                // Room for up to 8 MIDI bytes, enough for the two- and three-byte channel messages
                // these tests send.
                struct { LV2_Atom_Event event; std::uint8_t bytes[8]; } event {};
                event.event.time.frames = message.frame;
                event.event.body.type = midiEventType;
                event.event.body.size = (uint32_t) message.bytes.size();
                std::memcpy (event.bytes, message.bytes.data(), message.bytes.size());
                // The capacity is the buffer size minus the atom header. The library's append
                // returns without adding an event that does not fit.
                lv2_atom_sequence_append_event (sequence, (uint32_t) (midiBuffer.size() - sizeof (LV2_Atom)), &event.event);
            }
            // frames must not exceed maxBlock, the size of the output arrays.
            lilv_instance_run (instance, (uint32_t) frames);
            outLeft.insert (outLeft.end(), left.begin(), left.begin() + frames);
            outRight.insert (outRight.end(), right.begin(), right.begin() + frames);
        }

        static constexpr int maxBlock = 8192;

    private:
        LilvInstance* instance = nullptr;
        LV2_URID sequenceType = 0, midiEventType = 0;
        // 8-byte alignment, as LV2 atoms require; 64 KiB leaves room for many events in one run.
        alignas (8) std::array<std::uint8_t, 1 << 16> midiBuffer {};
        std::array<float, maxBlock> left {}, right {};
    };

    struct Stereo
    {
        std::vector<float> left, right;
        size_t size() const { return left.size(); }
    };

    // The demo phrase as ruv_render plays it: each event at its rounded frame in its block,
    // until the tail after the last one; beforeBlock (block index) may move ports.
    Stereo renderDemo (HostedOrgan& organ, const std::function<int()>& nextBlockSize,
                       const std::function<void (int)>& beforeBlock = {})
    {
        const auto score = rir::render::demoPhrase();
        // Seconds become frames by rounding: 0.01 s at 48 kHz is frame 480.
        const auto toFrame = [] (double seconds) { return (long) std::llround (seconds * rate); };
        // The render length is the time of the last event plus the tail, so every render of the
        // phrase has the same number of frames.
        const long total = toFrame (score.events.getEndTime() + demoTail);

        Stereo out;
        int next = 0, blockIndex = 0;
        for (long done = 0; done < total; ++blockIndex)
        {
            // The last block is shortened so the total comes out exact: 1000 frames left with
            // 512-frame blocks gives 512, then 488.
            const int length = (int) std::min<long> (nextBlockSize(), total - done);
            std::vector<TimedMessage> messages;
            // next carries over between blocks. Events are taken in order until one falls at or
            // beyond the end of this block, and that one waits for a later block.
            for (; next < score.events.getNumEvents(); ++next)
            {
                const auto& message = score.events.getEventPointer (next)->message;
                const long position = toFrame (message.getTimeStamp()) - done;
                if (position >= length)
                    break;
                // A negative offset is clamped to frame 0 of this block.
                messages.push_back ({ std::max (0L, position), Bytes (message.getRawData(), message.getRawData() + message.getRawDataSize()) });
            }
            // Port moves happen after the messages are gathered and before run(), so they apply
            // from the block's first frame.
            if (beforeBlock)
                beforeBlock (blockIndex);
            organ.run (length, messages, out.left, out.right);
            done += length;
        }
        return out;
    }

    std::function<int()> fixedBlocks (int size) { return [size] { return size; }; }

    // A stereo float WAV file as ruv_render writes it with --bits 32.
    Stereo readFloatWav (const std::string& path)
    {
        std::ifstream file (path, std::ios::binary);
        std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
        Stereo out;
        const auto u32 = [&] (size_t at) { std::uint32_t v; std::memcpy (&v, bytes.data() + at, 4); return v; };
        const auto u16 = [&] (size_t at) { std::uint16_t v; std::memcpy (&v, bytes.data() + at, 2); return v; };
        if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
            return out;
        bool isStereoFloat = false;
        // Walks the chunks: an 8-byte header, then a body padded to an even length. A 5-byte chunk
        // advances 8 + 6 = 14 bytes.
        for (size_t at = 12; at + 8 <= bytes.size(); at += 8 + ((u32 (at + 4) + 1) & ~1u))
        {
            const auto size = u32 (at + 4);
            if (std::memcmp (bytes.data() + at, "fmt ", 4) == 0)
                isStereoFloat = u16 (at + 10) == 2 && u16 (at + 22) == 32;
            else if (std::memcmp (bytes.data() + at, "data", 4) == 0 && isStereoFloat && at + 8 + size <= bytes.size())
            {
                for (size_t frame = 0; frame < size / 8; ++frame)
                {
                    float sample[2];
                    std::memcpy (sample, bytes.data() + at + 8 + frame * 8, 8);
                    out.left.push_back (sample[0]);
                    out.right.push_back (sample[1]);
                }
            }
        }
        return out;
    }

    float peak (const Stereo& audio)
    {
        float largest = 0.0f;
        for (size_t i = 0; i < audio.size(); ++i)
            largest = std::max ({ largest, std::abs (audio.left[i]), std::abs (audio.right[i]) });
        return largest;
    }

    // The first frame at which the two differ, or the shorter length when they never do.
    size_t firstDifference (const Stereo& a, const Stereo& b)
    {
        // Compares samples with !=, so renders must match bit for bit; a NaN counts as a
        // difference.
        const size_t length = std::min (a.size(), b.size());
        for (size_t i = 0; i < length; ++i)
            if (a.left[i] != b.left[i] || a.right[i] != b.right[i])
                return i;
        return length;
    }

    float largestDifference (const Stereo& a, const Stereo& b)
    {
        float largest = 0.0f;
        for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
            largest = std::max ({ largest, std::abs (a.left[i] - b.left[i]), std::abs (a.right[i] - b.right[i]) });
        return largest;
    }

    std::string stringOf (LilvNode* node)
    {
        // Takes ownership of node and frees it; a null node gives an empty string.
        const std::string text = node != nullptr ? lilv_node_as_string (node) : "";
        lilv_node_free (node);
        return text;
    }

    float portValueOf (size_t row, float parameterValue)
    {
        // Converts a parameter value into the port's unit by the same scale the constructor uses
        // for the defaults.
        return parameterValue * Lv2Ports::unitOf (Params::table[row].unit).scale;
    }
}

TEST (Lv2Ports, TheBundleIsAPluginOfItsOwnThatAHostTellsApart)
{
    ASSERT_NE (lv2().plugin, nullptr) << "no plug-in " RUV_LV2_PORTS_URI " in " RUV_LV2_PORTS_BUNDLE;
    EXPECT_EQ (stringOf (lilv_plugin_get_name (lv2().plugin)), RUV_LV2_PORTS_NAME);
    // The URI and the name must differ from those of the other LV2 edition, so a host lists the
    // two as separate plug-ins.
    EXPECT_NE (std::string (RUV_LV2_PORTS_URI), RUV_LV2_URI);
    EXPECT_NE (std::string (RUV_LV2_PORTS_NAME), "RUV AZOZU");
    EXPECT_EQ (lilv_plugin_get_num_ports (lv2().plugin), Lv2Ports::count);
    // No extension data is declared, so a host has only the ports to talk to.
    EXPECT_FALSE (lilv_plugin_has_extension_data (lv2().plugin, lv2().uri (LV2_CORE_URI "#extensionData")));
    // No editor: the host's own controls are the interface.
    auto* uis = lilv_plugin_get_uis (lv2().plugin);
    EXPECT_EQ (lilv_uis_size (uis), 0u);
    lilv_uis_free (uis);
}

TEST (Lv2Ports, EveryControlPortIsItsParameterRowInTheUnitTheHostShows)
{
    ASSERT_NE (lv2().plugin, nullptr);
    auto* plugin = lv2().plugin;
    for (size_t row = 0; row < Params::count; ++row)
    {
        const auto& spec = Params::table[row];
        SCOPED_TRACE (spec.id);
        // The port index equals the parameter row, the same mapping HostedOrgan uses when it
        // connects the ports.
        const auto* port = lilv_plugin_get_port_by_index (plugin, (uint32_t) row);
        ASSERT_NE (port, nullptr);
        EXPECT_TRUE (lilv_port_is_a (plugin, port, lv2().uri (LV2_CORE__InputPort)));
        EXPECT_TRUE (lilv_port_is_a (plugin, port, lv2().uri (LV2_CORE__ControlPort)));
        EXPECT_STREQ (lilv_node_as_string (lilv_port_get_symbol (plugin, port)), spec.id);
        EXPECT_EQ (stringOf (lilv_port_get_name (plugin, port)), spec.name);

        LilvNode *defaultValue = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range (plugin, port, &defaultValue, &minimum, &maximum);
        ASSERT_TRUE (defaultValue != nullptr && minimum != nullptr && maximum != nullptr);
        // Exactly the table's floats once the host's value is read back as the parameter's.
        EXPECT_EQ (Lv2Ports::toParameter (row, lilv_node_as_float (defaultValue)), spec.defaultValue);
        EXPECT_EQ (Lv2Ports::toParameter (row, lilv_node_as_float (minimum)), spec.minimum);
        EXPECT_EQ (Lv2Ports::toParameter (row, lilv_node_as_float (maximum)), spec.maximum);
        lilv_node_free (defaultValue);
        lilv_node_free (minimum);
        lilv_node_free (maximum);

        auto* units = lilv_port_get_value (plugin, port, lv2().uri ("http://lv2plug.in/ns/extensions/units#unit"));
        ASSERT_EQ (lilv_nodes_size (units), 1u);
        EXPECT_STREQ (lilv_node_as_uri (lilv_nodes_get_first (units)), Lv2Ports::unitOf (spec.unit).uri);
        lilv_nodes_free (units);
    }
    // Volume is already in dB, so its port scale is 1 and the port value equals the parameter
    // value.
    EXPECT_STREQ (Lv2Ports::unitOf (Params::table[Params::volume].unit).uri, "http://lv2plug.in/ns/extensions/units#db");
    EXPECT_EQ (Lv2Ports::unitOf (Params::table[Params::volume].unit).scale, 1.0f);
}

TEST (Lv2Ports, MidiComesInOnTheControlDesignatedAtomPortAndStereoGoesOut)
{
    ASSERT_NE (lv2().plugin, nullptr);
    auto* plugin = lv2().plugin;
    const auto* midi = lilv_plugin_get_port_by_index (plugin, Lv2Ports::midiIn);
    ASSERT_NE (midi, nullptr);
    EXPECT_TRUE (lilv_port_is_a (plugin, midi, lv2().uri (LV2_CORE__InputPort)));
    EXPECT_TRUE (lilv_port_is_a (plugin, midi, lv2().uri (LV2_ATOM__AtomPort)));
    EXPECT_TRUE (lilv_port_supports_event (plugin, midi, lv2().uri (LV2_MIDI__MidiEvent)));
    // The control-designated input, the port a host sends its events to, must be the MIDI port.
    EXPECT_EQ (lilv_plugin_get_port_by_designation (plugin, lv2().uri (LV2_CORE__InputPort), lv2().uri (LV2_CORE__control)), midi);

    for (const auto index : { Lv2Ports::left, Lv2Ports::right })
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        ASSERT_NE (port, nullptr);
        EXPECT_TRUE (lilv_port_is_a (plugin, port, lv2().uri (LV2_CORE__OutputPort)));
        EXPECT_TRUE (lilv_port_is_a (plugin, port, lv2().uri (LV2_CORE__AudioPort)));
    }
}

TEST (Lv2Ports, TheDemoPhraseEqualsTheVst3RenderOfTheSameValues)
{
    HostedOrgan organ;
    ASSERT_TRUE (organ.ok());
    const auto lv2Render = renderDemo (organ, fixedBlocks (renderBlock));
    const auto vst3Render = readFloatWav (RUV_RENDER_DIR "/demo_vst3.wav");

    ASSERT_GT (vst3Render.size(), 0u) << "no VST3 render in " RUV_RENDER_DIR;
    // The lengths are checked first, so the frame comparison covers every frame of both renders.
    ASSERT_EQ (lv2Render.size(), vst3Render.size());
    EXPECT_GT (peak (lv2Render), 0.05f) << "a silent render would prove nothing";
    // Bit-exact: the first difference must be the end of the render. The message prints the
    // samples at the first frame that differs.
    EXPECT_EQ (firstDifference (lv2Render, vst3Render), lv2Render.size())
        << "largest difference " << largestDifference (lv2Render, vst3Render) << " at "
        << lv2Render.left[firstDifference (lv2Render, vst3Render)] << " " << vst3Render.left[firstDifference (lv2Render, vst3Render)];
}

TEST (Lv2Ports, EachFactoryPresetThroughLilvsStateSetsItsPortsAndSoundsAsTheVst3Program)
{
    ASSERT_NE (lv2().plugin, nullptr);
    // Presets related to the plug-in; each must be loaded as a resource before its label can be
    // found.
    auto* presets = lilv_plugin_get_related (lv2().plugin, lv2().uri (LV2_PRESETS__Preset));
    std::map<std::string, const LilvNode*> byLabel;
    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        lilv_world_load_resource (lv2().world, preset);
        auto* labels = lilv_world_find_nodes (lv2().world, preset, lv2().uri (LILV_NS_RDFS "label"), nullptr);
        // Presets with no label, or with more than one, are left out of the map, so the size check
        // below catches them.
        if (lilv_nodes_size (labels) == 1)
            byLabel[lilv_node_as_string (lilv_nodes_get_first (labels))] = preset;
        lilv_nodes_free (labels);
    }
    const auto& factory = Presets::getFactoryPresets();
    EXPECT_EQ (byLabel.size(), factory.size());

    for (size_t program = 0; program < factory.size(); ++program)
    {
        const auto& preset = factory[program];
        SCOPED_TRACE (preset.name.toStdString());
        ASSERT_EQ (byLabel.count (preset.name.toStdString()), 1u);

        HostedOrgan organ;
        ASSERT_TRUE (organ.ok());
        // Port values before the restore, so rows the preset does not set can be checked as
        // unchanged.
        const auto before = organ.controls;

        // The state is built from the preset's node in the shared world, with the same URID map
        // the instance was given.
        auto* state = lilv_state_new_from_world (lv2().world, &lv2().urids.lv2Map, byLabel[preset.name.toStdString()]);
        ASSERT_NE (state, nullptr);
        // The host's side of a restore: each value goes into the port the symbol names.
        lilv_state_restore (state, organ.get(), [] (const char* symbol, void* user, const void* value, uint32_t size, uint32_t type)
        {
            auto& host = *static_cast<HostedOrgan*> (user);
            const auto row = Params::indexOf (symbol);
            // Values for symbols outside the table, or values that are not a single float, are
            // ignored.
            if (row < Params::count && size == sizeof (float) && type == lv2().urids.map (LV2_ATOM__Float))
                host.controls[row] = *static_cast<const float*> (value);
        }, &organ, 0, nullptr);
        lilv_state_free (state);

        // The preset's values, the later one for a parameter named twice; the rest untouched.
        std::array<float, Params::count> expected = before;
        for (const auto& [id, value] : preset.values)
            expected[Params::indexOf (id.toStdString())] = portValueOf (Params::indexOf (id.toStdString()), value);
        for (size_t row = 0; row < Params::count; ++row)
            EXPECT_EQ (Lv2Ports::toParameter (row, organ.controls[row]), Lv2Ports::toParameter (row, expected[row])) << Params::table[row].id;

        // The VST3 starts at program 0 holding the defaults, and a host that chooses the current
        // program changes nothing there: program 0 has no VST3 render to compare with.
        if (program == 0)
            continue;
        // The organ still holds the port values restored from the preset, so this render plays
        // that preset.
        const auto lv2Render = renderDemo (organ, fixedBlocks (renderBlock));
        const auto vst3Render = readFloatWav (RUV_RENDER_DIR "/demo_vst3_program" + std::to_string (program) + ".wav");
        ASSERT_EQ (lv2Render.size(), vst3Render.size());
        EXPECT_EQ (firstDifference (lv2Render, vst3Render), lv2Render.size()) << "largest difference " << largestDifference (lv2Render, vst3Render);
    }
    lilv_nodes_free (presets);
}

// The VST3 render moved bar2 (the host's parameter 1) to 0.75 at the start of block 200
// (tests/CMakeLists.txt); the same move on the port between two run() calls.
TEST (Lv2Ports, APortMovedBetweenRunsSoundsFromThatRunOnAsTheVst3sAutomation)
{
    // 200 blocks of 512 frames place the move at frame 102400.
    constexpr int movedBlock = 200;
    HostedOrgan still, moved;
    ASSERT_TRUE (still.ok() && moved.ok());
    const auto stillRender = renderDemo (still, fixedBlocks (renderBlock));
    const auto movedRender = renderDemo (moved, fixedBlocks (renderBlock), [&moved] (int block)
    {
        if (block == movedBlock)
            moved.controls[Params::bar2] = portValueOf (Params::bar2, 0.75f);
    });

    // Control: the move changes the sound, and not before its run().
    const auto changedAt = firstDifference (stillRender, movedRender);
    // The difference must start within block 200, between frames 102400 and 102911.
    EXPECT_GE (changedAt, (size_t) movedBlock * renderBlock);
    EXPECT_LT (changedAt, (size_t) (movedBlock + 1) * renderBlock);

    const auto vst3Moved = readFloatWav (RUV_RENDER_DIR "/demo_vst3_moved.wav");
    ASSERT_EQ (movedRender.size(), vst3Moved.size());
    EXPECT_EQ (firstDifference (movedRender, vst3Moved), movedRender.size());
}

// Pedals as in the plug-in; controllers and Program Change change nothing (learn and programs are
// the host's work here). One held C, released at frame 4800, judged 0.5 s later.
TEST (Lv2Ports, PedalsHoldAsInThePluginAndOtherControllersChangeNothing)
{
    // before goes into the first run, together with the note-on; after goes into the run that
    // follows the key-up; holds says whether sound must remain at the end.
    struct Case { const char* name; std::vector<TimedMessage> before, after; bool holds; };
    const Bytes noteOn { 0x90, 60, 100 }, noteOff { 0x80, 60, 0 };
    const std::vector<Case> cases {
        { "no pedal", {}, {}, false },
        { "sustain", { { 10, { 0xB0, 64, 127 } } }, {}, true },
        { "sostenuto after the key", { { 10, { 0xB0, 66, 127 } } }, {}, true },
        { "sustain let go", { { 10, { 0xB0, 64, 127 } } }, { { 0, { 0xB0, 64, 0 } } }, false },
        { "modulation, a learnable controller, program change",
          { { 10, { 0xB0, 1, 127 } }, { 11, { 0xB0, 12, 0 } }, { 12, { 0xC0, 3 } } }, {}, false },
    };

    Stereo plain;
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        HostedOrgan organ;
        ASSERT_TRUE (organ.ok());
        Stereo out;
        auto messages = testCase.before;
        // The note-on is placed first, at frame 0, ahead of the case's messages at frames 10 to
        // 12.
        messages.insert (messages.begin(), { 0, noteOn });
        // The key is held for 4800 frames (0.1 s) and released at the start of the next run.
        organ.run (4800, messages, out.left, out.right);
        organ.run (512, { { 0, noteOff } }, out.left, out.right);
        // A case's after messages, such as the sustain let go at frame 0, arrive 512 frames after
        // the key-up.
        organ.run (512, testCase.after, out.left, out.right);
        // Together with the two runs before, 49 x 512 = 25088 frames, about 0.52 s, follow the
        // key-up.
        for (int block = 0; block < 47; ++block)
            organ.run (512, {}, out.left, out.right);

        Stereo late;
        // Only the last run's 512 frames are judged; a peak of 0.01 separates a held note from a
        // finished release.
        late.left.assign (out.left.end() - 512, out.left.end());
        late.right.assign (out.right.end() - 512, out.right.end());
        EXPECT_EQ (peak (late) > 0.01f, testCase.holds) << "peak " << peak (late);

        // no pedal is the first case, so plain is filled before any later case compares with it.
        if (std::string (testCase.name) == "no pedal")
        {
            plain = out;
        }
        else if (! testCase.holds && testCase.after.empty())
        {
            // Only cases that do not hold and send nothing after the key-up are compared; sustain
            // let go is excluded because its pedal held the note for a while.
            EXPECT_EQ (firstDifference (plain, out), plain.size()) << "the controllers changed the sound";
        }
    }
}

// Whatever a host writes into a port: NaN keeps the last value, infinities and values beyond the
// limits act as the limit; the sound stays finite, in odd blocks, and the ports stay as written.
TEST (Lv2Ports, HostileValuesAreClampedOrIgnoredAndTheSoundStaysFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // heard gives, as a parameter value, what the clean organ is set to, from the row's spec and
    // its current value.
    struct Case { const char* name; float written; float (*heard) (const Params::Spec&, float last); };
    const std::vector<Case> cases {
        { "NaN", nan, [] (const Params::Spec&, float last) { return last; } },
        { "infinity", inf, [] (const Params::Spec& spec, float) { return spec.maximum; } },
        { "minus infinity", -inf, [] (const Params::Spec& spec, float) { return spec.minimum; } },
        { "far above", 1.0e30f, [] (const Params::Spec& spec, float) { return spec.maximum; } },
        { "just below", -61.0f, [] (const Params::Spec& spec, float) { return spec.minimum; } },
    };

    // A fixed seed, so the block sizes are the same on every run of the test.
    std::mt19937 random (40);
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        HostedOrgan hostile, clean;
        ASSERT_TRUE (hostile.ok() && clean.ok());
        // Odd block sizes, the same for both; the hostile values from the third block on.
        std::vector<int> sizes;
        for (int i = 0; i < 400; ++i)
            sizes.push_back (1 + 2 * (int) (random() % 700));
        // A separate counter for each render, so both walk the same list from the start; the %
        // wraps when 400 sizes are not enough.
        size_t nextSize = 0, nextSizeClean = 0;
        const auto hostileRender = renderDemo (hostile, [&] { return sizes[nextSize++ % sizes.size()]; }, [&] (int block)
        {
            if (block == 2)
                for (auto& value : hostile.controls)
                    value = testCase.written;
        });
        const auto cleanRender = renderDemo (clean, [&] { return sizes[nextSizeClean++ % sizes.size()]; }, [&] (int block)
        {
            if (block == 2)
                for (size_t row = 0; row < Params::count; ++row)
                    clean.controls[row] = portValueOf (row, testCase.heard (Params::table[row], Lv2Ports::toParameter (row, clean.controls[row])));
        });

        for (size_t i = 0; i < hostileRender.size(); ++i)
            ASSERT_TRUE (std::isfinite (hostileRender.left[i]) && std::isfinite (hostileRender.right[i])) << "frame " << i;
        // The hostile render must equal the clean render bit for bit.
        EXPECT_EQ (firstDifference (hostileRender, cleanRender), cleanRender.size());
        // Something must still sound, so the equality is not just between two silences.
        EXPECT_GT (peak (hostileRender), 0.01f);
        for (const auto value : hostile.controls) // never written by the plug-in
            EXPECT_EQ (std::memcmp (&value, &testCase.written, sizeof (float)), 0);
    }
}

TEST (Lv2Ports, AnUnconnectedMidiPortAndOddBlocksPlaySilence)
{
    HostedOrgan organ (false);
    ASSERT_TRUE (organ.ok());
    Stereo out;
    // The sizes include 1, 0 and 8192, the largest block; the 0-frame run appends nothing.
    for (const int frames : { 1, 7, 333, 0, 4095, 8192 })
        organ.run (frames, {}, out.left, out.right);
    // 1 + 7 + 333 + 4095 + 8192 = 12628 frames.
    ASSERT_EQ (out.size(), 1u + 7 + 333 + 4095 + 8192);
    // A prepared organ's first sample is the overdrive's one-sample step from empty memory, as in
    // the plug-in; after it, silence is exactly 0.
    out.left.erase (out.left.begin());
    out.right.erase (out.right.begin());
    EXPECT_EQ (peak (out), 0.0f);
}

TEST (Lv2Ports, RunAllocatesNothing)
{
    if (! test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in this build";

    {
        // Control: the counter sees an allocation inside the plug-in's library (instantiate).
        const test::AllocationCounter counter;
        HostedOrgan made;
        ASSERT_TRUE (made.ok());
        EXPECT_GT (counter.count(), 0);
    }

    HostedOrgan organ;
    ASSERT_TRUE (organ.ok());
    // Notes beyond the eight voices (stealing), pedals, ports moving every run; made beforehand,
    // since the counter counts the test's own allocations too.
    constexpr int blocks = 200;
    std::vector<std::vector<TimedMessage>> messages (blocks);
    // Every 10th block, 12 note-ons at frames 0 to 11 on keys 48 + key + (block mod 20). That is
    // more notes than voices, so voices are stolen.
    for (int block = 0; block < blocks; block += 10)
        for (int key = 0; key < 12; ++key)
            messages[(size_t) block].push_back ({ key, { 0x90, (std::uint8_t) (48 + key + block % 20), 100 } });
    // Every 25th block, a sustain message at frame 100: pedal down on multiples of 50, up
    // otherwise.
    for (int block = 0; block < blocks; block += 25)
        messages[(size_t) block].push_back ({ 100, { 0xB0, 64, (std::uint8_t) (block % 50 == 0 ? 127 : 0) } });
    Stereo out;
    // Reserved ahead, so appending 200 x 256 output frames inside the counted loop needs no
    // reallocation.
    out.left.reserve (blocks * 256);
    out.right.reserve (blocks * 256);

    const test::AllocationCounter counter;
    for (int block = 0; block < blocks; ++block)
    {
        // One row moves per block, cycling through the rows, to -20, -10 and so on up to 40; block
        // 9 writes (9 mod 7) x 10 - 20 = 0.
        organ.controls[(size_t) block % Params::count] = (float) (block % 7) * 10.0f - 20.0f;
        organ.run (256, messages[(size_t) block], out.left, out.right);
    }
    // The counter is made after all setup, so only what happens during the runs is counted.
    EXPECT_EQ (counter.count(), 0);
    // The organ must still have sounded, so a silent run cannot pass the allocation check on its
    // own.
    EXPECT_GT (peak (out), 0.01f);
}
