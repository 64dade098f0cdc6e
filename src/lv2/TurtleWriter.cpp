// Writes the Turtle of the LV2 edition with control ports at build time, from the parameter
// table and the factory presets, so that a new parameter or preset needs no edit here:
//   ruv_lv2_turtle <bundle folder> <URI> <name> <project> <maker> <binary file name> <minor> <micro>
// writes manifest.ttl, plugin.ttl (the ports) and presets.ttl (one pset:Preset per factory
// preset, with the port values it sets) into the bundle folder.
#include "engine/ParameterTable.h"
#include "engine/Presets.h"
#include "lv2/PortLayout.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

namespace
{
    // Each of the three files starts with this same block, so any prefix a file uses is declared
    // in it, and unused prefixes cost nothing in Turtle.
    const char* const prefixes =
        "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
        "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
        "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
        "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
        "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
        "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

    // Quotes a string for Turtle by putting a backslash before each double quote and each
    // backslash; for example, 12" Lead becomes "12\" Lead". Only these two characters are escaped,
    // and every other byte is copied as it stands.
    std::string literal (const std::string& text)
    {
        std::string out = "\"";
        for (const char c : text)
        {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + "\"";
    }

    // The shortest decimal that a host reads back as the port value of this parameter value
    // (90 for a drawbar's 0.9f, not 89.99999762), with a point so Turtle reads it as a number
    // with a fraction, as LV2's control values are.
    std::string portNumber (std::size_t row, float value)
    {
        // The loop tries 0 to 9 decimals of the value in port units and stops at the first text
        // that toParameter maps back to exactly the same float. For 0.9f with a scale of 100,
        // "%.0f" gives "90", which is kept if toParameter (row, 90) returns 0.9f. If no width
        // matches, the nine-decimal text is what remains.
        const float scale = Lv2Ports::unitOf (Params::table[row].unit).scale;
        char text[64] {};
        for (int decimals = 0; decimals <= 9; ++decimals)
        {
            std::snprintf (text, sizeof (text), "%.*f", decimals, (double) value * scale);
            if (Lv2Ports::toParameter (row, std::strtof (text, nullptr)) == value)
                break;
        }
        // "90" becomes "90.0", while "12.5" already has a point and is left as it is.
        std::string number = text;
        if (number.find ('.') == std::string::npos)
            number += ".0";
        return number;
    }

    // "Full Gospel" -> "full-gospel": the preset's name in its URI.
    std::string slug (const std::string& name)
    {
        // Each ASCII letter or digit is kept and lowercased, and each run of other characters
        // becomes one hyphen, with hyphens at the start dropped. For example, "Full Gospel" gives
        // "full-gospel", and "Jazz!" gives "jazz-", because a hyphen at the end stays.
        std::string out;
        for (const char c : name)
        {
            const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
            if (alphanumeric)
                out += (char) (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            else if (! out.empty() && out.back() != '-')
                out += '-';
        }
        return out;
    }

    std::string controlPort (std::size_t row)
    {
        const auto& spec = Params::table[row];
        const auto unit = Lv2Ports::unitOf (spec.unit);
        // The number of values from minimum to maximum, counting both ends. For minimum 0, maximum
        // 1 and step 0.1, this is lround (10) + 1 = 11.
        const auto steps = std::lround ((spec.maximum - spec.minimum) / spec.step) + 1;
        // The port is marked integer only when the step in port units is a whole number of at
        // least 1, within 1e-6. A step of 0.01 at scale 100 gives 1.0 and qualifies; a step of
        // 0.005 gives 0.5 and does not.
        const bool wholeSteps = std::fabs (spec.step * unit.scale - std::round (spec.step * unit.scale)) < 1e-6f
                                && spec.step * unit.scale >= 1.0f;

        std::string port = "    [\n        a lv2:InputPort , lv2:ControlPort ;\n";
        // The port index is the table row, so the control ports take indices 0 to Params::count -
        // 1 in table order.
        port += "        lv2:index " + std::to_string (row) + " ;\n";
        port += "        lv2:symbol " + literal (spec.id) + " ;\n";
        port += "        lv2:name " + literal (spec.name) + " ;\n";
        port += "        lv2:default " + portNumber (row, spec.defaultValue) + " ;\n";
        port += "        lv2:minimum " + portNumber (row, spec.minimum) + " ;\n";
        port += "        lv2:maximum " + portNumber (row, spec.maximum) + " ;\n";
        if (wholeSteps)
            port += "        lv2:portProperty lv2:integer ;\n";
        port += "        pprops:rangeSteps " + std::to_string (steps) + " ;\n";
        // The last property of the port has no trailing ";" because the bracket closes the node
        // here.
        port += "        units:unit <" + std::string (unit.uri) + ">\n    ]";
        return port;
    }

    // Opening in binary mode writes each "\n" unchanged on every platform. good() turns false if
    // the file could not be opened or the write failed.
    bool write (const std::string& path, const std::string& text)
    {
        std::ofstream file (path, std::ios::binary | std::ios::trunc);
        file << text;
        return file.good();
    }
}

int main (int argc, char** argv)
{
    // Nine means the program name plus the eight arguments. A usage error returns 2, and any later
    // failure returns 1.
    if (argc != 9)
    {
        std::cerr << "usage: ruv_lv2_turtle <bundle folder> <URI> <name> <project> <maker> <binary> <minor> <micro>\n";
        return 2;
    }
    // The minor and micro values are pasted into the Turtle unquoted, so each must already be
    // written as a Turtle integer.
    const std::string folder = argv[1], uri = argv[2], name = argv[3], projectName = argv[4], maker = argv[5];
    const std::string binary = argv[6], minor = argv[7], micro = argv[8];
    // The project node is the plug-in URI with "#project" appended.
    const std::string plugin = "<" + uri + ">", project = "<" + uri + "#project>";

    std::string manifest = prefixes;
    manifest += plugin + "\n    a lv2:Plugin ;\n    lv2:binary <" + binary + "> ;\n    rdfs:seeAlso <plugin.ttl> .\n";

    std::string ports;
    for (std::size_t row = 0; row < Params::count; ++row)
        ports += controlPort (row) + " ,\n";
    // The MIDI and audio port indices come from Lv2Ports and are not derived from the row count.
    ports += "    [\n        a lv2:InputPort , atom:AtomPort ;\n"
             "        atom:bufferType atom:Sequence ;\n"
             "        atom:supports midi:MidiEvent ;\n"
             "        lv2:designation lv2:control ;\n"
             "        lv2:portProperty lv2:connectionOptional ;\n"
             "        lv2:index " + std::to_string (Lv2Ports::midiIn) + " ;\n"
             "        lv2:symbol \"midi_in\" ;\n"
             "        lv2:name \"MIDI In\"\n    ] ,\n";
    ports += "    [\n        a lv2:OutputPort , lv2:AudioPort ;\n"
             "        lv2:index " + std::to_string (Lv2Ports::left) + " ;\n"
             "        lv2:symbol \"out_left\" ;\n"
             "        lv2:name \"Left\"\n    ] ,\n";
    ports += "    [\n        a lv2:OutputPort , lv2:AudioPort ;\n"
             "        lv2:index " + std::to_string (Lv2Ports::right) + " ;\n"
             "        lv2:symbol \"out_right\" ;\n"
             "        lv2:name \"Right\"\n    ]";

    std::string description = prefixes;
    description += plugin + "\n    a lv2:Plugin , lv2:InstrumentPlugin ;\n";
    description += "    doap:name " + literal (name) + " ;\n";
    description += "    lv2:project " + project + " ;\n";
    description += "    lv2:minorVersion " + minor + " ;\n    lv2:microVersion " + micro + " ;\n";
    description += "    lv2:requiredFeature urid:map ;\n    lv2:optionalFeature lv2:hardRTCapable ;\n";
    description += "    lv2:port\n" + ports + " .\n";
    // The maker belongs to the project: a plug-in is no doap:Project in LV2's own schema.
    description += "\n" + project + "\n    a doap:Project ;\n    doap:name " + literal (projectName) + " ;\n"
                 + "    doap:maintainer [ a foaf:Person ; foaf:name " + literal (maker) + " ] .\n";

    std::string presets = prefixes;
    for (const auto& preset : Presets::getFactoryPresets())
    {
        // Applied in order, so a later value for the same parameter wins, as in the plug-in.
        std::map<std::size_t, float> values;
        // values is a std::map, so the preset's ports come out in table-row order whatever order
        // the preset lists them in. An unknown id stops the tool before any file is written,
        // because all writing happens after this loop.
        for (const auto& [id, value] : preset.values)
        {
            const auto row = Params::indexOf (id.toStdString());
            if (row == Params::count)
            {
                std::cerr << "preset " << preset.name << " names no parameter " << id << "\n";
                return 1;
            }
            values[row] = value;
        }

        // The preset URI is the plug-in URI, then "#", then the slug of the name, for example
        // <URI#full-gospel>.
        const std::string presetUri = "<" + uri + "#" + slug (preset.name.toStdString()) + ">";
        manifest += "\n" + presetUri + "\n    a pset:Preset ;\n    lv2:appliesTo " + plugin + " ;\n    rdfs:seeAlso <presets.ttl> .\n";

        presets += presetUri + "\n    a pset:Preset ;\n    lv2:appliesTo " + plugin + " ;\n";
        presets += "    rdfs:label " + literal (preset.name.toStdString()) + " ;\n    lv2:port";
        // The first entry follows "lv2:port" on a new line, and each later entry is set off by "
        // ,".
        std::string separator = "\n";
        for (const auto& [row, value] : values)
        {
            presets += separator + "        [ lv2:symbol " + literal (Params::table[row].id) + " ; pset:value " + portNumber (row, value) + " ]";
            separator = " ,\n";
        }
        presets += " .\n\n";
    }

    // The && chain stops at the first failed write. Files written before it stay on disk, and the
    // files after it are not written.
    if (! (write (folder + "/manifest.ttl", manifest) && write (folder + "/plugin.ttl", description)
           && write (folder + "/presets.ttl", presets)))
    {
        std::cerr << "cannot write the Turtle into " << folder << "\n";
        return 1;
    }
    return 0;
}
