// Writes what the page reads from the C++ sources, at build time:
//   organ-data.js  the parameter table and factory presets, asked of the built module itself;
//   theme.css      the editor theme's colours and text sizes, read from src/ui/Theme.h.
// usage: node export.mjs <organ.wasm> <Theme.h> <site folder>
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { instantiate, cString } from './wasm.mjs';

const [wasmPath, themePath, siteDir] = process.argv.slice (2);
if (!siteDir) {
    console.error ('usage: node export.mjs <organ.wasm> <Theme.h> <site folder>');
    process.exit (2);
}

// The module gives every number as its float's bit pattern; here it becomes the shortest decimal
// text that reads back as the same float (0.9f as 0.9, not 0.899999976).
const bitsView = new DataView (new ArrayBuffer (4));
function shortest (bits) {
    bitsView.setUint32 (0, bits);
    const value = bitsView.getFloat32 (0);
    for (let digits = 1; digits <= 9; ++digits) {
        const text = Number (value.toPrecision (digits));
        if (Math.fround (text) === value) return text;
    }
    return value;
}
const numeric = new Set (['minimum', 'maximum', 'step', 'defaultValue', 'skew']);
const organ = instantiate (wasmPath);
const data = JSON.parse (cString (organ, organ.ruv_describe()), function (key, value) {
    if (numeric.has (key)) return shortest (value);
    if (Array.isArray (value) && value.length === 2 && typeof value[0] === 'string' && Number.isInteger (value[1]))
        return [value[0], shortest (value[1])]; // a preset's (ID, value)
    return value;
});
if (data.parameters.length !== 14 || data.presets.length === 0)
    throw new Error (`unexpected table: ${data.parameters.length} parameters, ${data.presets.length} presets`);
writeFileSync (join (siteDir, 'organ-data.js'),
    '// Exported from src/engine/ParameterTable.h and Presets.cpp at build time: do not edit.\n'
    + `export const parameters = ${JSON.stringify (data.parameters, null, 1)};\n`
    + `export const presets = ${JSON.stringify (data.presets, null, 1)};\n`);

// The Theme struct's members in declaration order, matched with obsidianTheme()'s initialisers.
const header = readFileSync (themePath, 'utf8');
const struct = /struct Theme\s*\{([\s\S]*?)\};/.exec (header)[1];
const members = [];
for (const line of struct.split ('\n')) {
    const declaration = /^\s*(juce::Colour|float)\s+([^;]+);/.exec (line);
    if (declaration)
        for (const name of declaration[2].split (','))
            members.push ({ type: declaration[1], name: name.trim() });
}
const body = /obsidianTheme\(\)\s*\{\s*return\s*\{([\s\S]*?)\};/.exec (header)[1];
const values = [...body.matchAll (/juce::Colour \(0x([0-9A-Fa-f]{8})u\)|(-?[0-9.]+)f/g)]
    .map ((m) => (m[1] ? { type: 'juce::Colour', argb: m[1] } : { type: 'float', number: Number (m[2]) }));
if (values.length !== members.length || values.some ((v, i) => v.type !== members[i].type))
    throw new Error (`Theme.h: ${members.length} members but ${values.length} matching values`);

const kebab = (name) => name.replace (/([a-z])([A-Z])/g, '$1-$2').toLowerCase();
const lines = members.map ((member, i) => {
    const value = values[i];
    if (value.type === 'float')
        return `  --${kebab (member.name)}: ${/^size/.test (member.name) ? value.number + 'px' : value.number};`;
    const [a, r, g, b] = value.argb.match (/../g);
    return `  --${kebab (member.name)}: #${r}${g}${b}${a.toUpperCase() === 'FF' ? '' : a};`;
});
writeFileSync (join (siteDir, 'theme.css'),
    '/* Exported from src/ui/Theme.h at build time: do not edit. */\n:root {\n' + lines.join ('\n') + '\n}\n');
console.log (`exported ${data.parameters.length} parameters, ${data.presets.length} presets, ${members.length} theme values`);
