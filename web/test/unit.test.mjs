// The page's own rules without a browser: MIDI learn as the plug-in's MidiLearn, and the
// parameters' text and steps as the plug-in's knobs show them.
//   node --test unit.test.mjs   (RUV_WEB_SITE: the built site, for its exported table)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';

const site = process.env.RUV_WEB_SITE;
const { MidiLearn, isLearnable, describe } = await import (join (site, 'learn.js'));
const { parameters, rowOf, format, keyStep, snap, toNormalised, fromNormalised } = await import (join (site, 'params.js'));
const ids = parameters.map ((p) => p.id);
const cc = (channel, controller, value) => [0xb0 | (channel - 1), controller, value];

test ('learnable controllers: all but the pedals and channel mode', () => {
    for (const [controller, learnable] of [[0, true], [1, true], [63, true], [64, false], [65, true], [66, false],
                                           [67, true], [119, true], [120, false], [123, false], [127, false], [-1, false], [128, false]])
        assert.equal (isLearnable (controller), learnable, `CC ${controller}`);
});

test ('learning takes the first learnable controller on its channel and plays it', () => {
    const learn = new MidiLearn (parameters.length);
    learn.startLearning (2);
    assert.deepEqual (learn.process (cc (1, 64, 127)), [], 'sustain is never learnt');
    assert.deepEqual (learn.process ([0x90, 60, 100]), [], 'a note is not a controller');
    assert.equal (learn.learning, 2);
    assert.deepEqual (learn.process (cc (5, 7, 127)), [[2, 1]]);
    assert.equal (learn.learning, -1);
    assert.deepEqual (learn.mappings[2], { channel: 5, controller: 7, inverted: false });
    assert.equal (describe (learn.mappings[2]), 'CC 7, channel 5');
    const moves = [ // message, moves
        [cc (5, 7, 0), [[2, 0]]], [cc (4, 7, 0), []], [cc (5, 8, 0), []], [cc (5, 7, 127), [[2, 1]]],
    ];
    for (const [message, expected] of moves) assert.deepEqual (learn.process (message), expected, `${message}`);
});

test ('invert, move to another parameter, forget', () => {
    const learn = new MidiLearn (parameters.length);
    learn.setMapping (0, { channel: 1, controller: 20 });
    learn.setInverted (0, true);
    assert.deepEqual (learn.process (cc (1, 20, 127)), [[0, 0]]);
    learn.startLearning (5);
    learn.process (cc (1, 20, 0));
    assert.equal (learn.mappings[0], null, 'the controller left the first parameter');
    assert.deepEqual (learn.mappings[5], { channel: 1, controller: 20, inverted: false });
    learn.setMapping (6, { channel: 2, controller: 20 }); // same number, another channel: both stay
    assert.ok (learn.mappings[5] && learn.mappings[6]);
    learn.forget (5);
    assert.deepEqual (learn.process (cc (1, 20, 0)), []);
    learn.setMapping (3, { channel: 1, controller: 66 });
    assert.equal (learn.mappings[3], null, 'sostenuto cannot be mapped by hand either');
    learn.forgetAll();
    assert.equal (learn.hasMappings(), false);
});

test ('a saved mapping restores what is sound and skips the rest', () => {
    const learn = new MidiLearn (parameters.length);
    learn.setMapping (1, { channel: 3, controller: 21, inverted: true });
    const saved = JSON.parse (JSON.stringify (learn.toJSON (ids)));
    const restored = new MidiLearn (parameters.length);
    restored.restore ({ ...saved, nosuch: { channel: 1, controller: 2 }, bar4: { channel: 3, controller: 21 },
                        bar5: { channel: 17, controller: 2 }, bar6: { channel: 1, controller: 64 }, bar7: 'x' }, ids);
    assert.deepEqual (restored.mappings[1], { channel: 3, controller: 21, inverted: true });
    assert.equal (restored.mappings.filter (Boolean).length, 1, 'only the sound mapping came back');
    restored.restore ('broken', ids);
    assert.equal (restored.hasMappings(), false);
});

test ('value text and key steps as the plug-in shows them', () => {
    const volume = parameters[rowOf.get ('volume')], drawbar = parameters[rowOf.get ('bar1')];
    for (const [p, value, text] of [[drawbar, 0.9, '90 %'], [drawbar, 0.55, '55 %'], [drawbar, 0.999, '99 %'], [drawbar, 0, '0 %'],
                                    [volume, -10, '-10.0 dB'], [volume, 6, '6.0 dB'], [volume, -60, '-60.0 dB'], [volume, -0.66, '-0.7 dB']])
        assert.equal (format (p, Math.fround (value)), text, `${p.id} ${value}`);
    assert.equal (keyStep (drawbar), 0.01);
    assert.ok (Math.abs (keyStep (volume) - 0.7) < 1e-9, `volume step ${keyStep (volume)}`);
    assert.equal (snap (drawbar, 0.1234), Math.fround (0.123));
    assert.equal (snap (volume, 99), 6);
    // Volume's skew 2.5 puts -10 dB at the middle of the knob's travel.
    assert.ok (Math.abs (toNormalised (volume, -10) - Math.pow (50 / 66, 2.5)) < 1e-12);
    for (const value of [-60, -33.3, -10, 0, 6]) assert.ok (Math.abs (fromNormalised (volume, toNormalised (volume, value)) - value) < 1e-9);
});

// The user's presets with the plug-in's rules, through the plug-in's own file code in its module.
const { readFileSync } = await import ('node:fs');
const { PresetCodec, instantiatePresets } = await import (join (site, 'preset-codec.js'));
const { PresetLibrary } = await import (join (site, 'preset-library.js'));
const { valuesFromFragment } = await import (join (site, 'share-link.js'));
const codec = new PresetCodec (await instantiatePresets (readFileSync (join (site, 'organ-presets.wasm'))));
const values = parameters.map ((p) => p.defaultValue);
const programs = (library) => library.entries.map ((e) => `${e.program ?? '-'} ${e.name}`);

test ('program numbers: the lowest free from 5, never renumbered, only free numbers given', () => {
    const library = new PresetLibrary (codec);
    const [a, b, c] = ['One', 'Two', 'Three'].map ((name) => library.saveAsNew (name, values));
    assert.deepEqual (programs (library), ['5 One', '7 Three', '6 Two']);
    library.remove (b);
    assert.deepEqual (programs (library), ['5 One', '7 Three'], 'a delete renumbered another');
    assert.equal (library.find (library.saveAsNew ('Four', values)).program, 6);
    for (const [program, taken] of [[5, false], [4, false], [129, false], [null, true], [9, true]])
        assert.equal (library.setProgram (c, program) !== null, taken, `program ${program}`);
    assert.equal (library.find (c).program, 9);
    library.setProgram (c, null);
    assert.equal (library.find (library.saveAsNew ('Five', values)).program, 7);
    assert.equal (library.find (a).program, 5);
});

test ('file names as the plug-in makes them: safe, and one per name whatever its letter case', () => {
    const library = new PresetLibrary (codec);
    for (const [name, file] of [['A/B', 'A_B.ruvpreset'], ['a_b', 'a_b (2).ruvpreset'], ['CON', '_CON.ruvpreset'],
                                ['Trailing. ', 'Trailing.ruvpreset'], ['', 'Preset.ruvpreset']])
        assert.equal (library.saveAsNew (name, values), file, JSON.stringify (name));
    // A new spelling of its own name is its own file; another preset's name gets a file of its own.
    assert.equal (library.rename ('A_B.ruvpreset', 'A_b'), 'A_b.ruvpreset');
    const renamed = library.rename ('A_b.ruvpreset', 'a_b (2)');
    assert.equal (renamed, 'a_b (2) (2).ruvpreset', 'a rename took another preset\'s file');
    assert.equal (library.find (renamed).program, 5, 'a rename changed the number');
    assert.equal (library.find ('a_b (2).ruvpreset').name, 'a_b', 'the other preset changed');
    assert.equal (library.rename (renamed, '   '), null, 'an empty name was taken');
});

test ('read back from storage: name order as the plug-in sorts, the first of two claiming a number keeps it', () => {
    const file = (name, program) => ({ file: `${name}.ruvpreset`, bytes: codec.write ({ name, program, values }) });
    const library = new PresetLibrary (codec, [file ('Zed', 5), file ('Preset 10', 6), file ('Alpha', 5), file ('Preset 9', 7),
                                               { file: 'junk.ruvpreset', bytes: new TextEncoder().encode ('{') }]);
    assert.deepEqual (programs (library), ['5 Alpha', '7 Preset 9', '6 Preset 10', '- Zed']);
});

test ('a preset written is what the reader reads, values clamped into range', () => {
    const written = codec.write ({ name: 'Über <b>', program: 12, values: values.map ((v, row) => (row === 0 ? 2 : row === 1 ? null : v)) });
    const read = codec.read (written);
    assert.equal (read.name, 'Über <b>');
    assert.equal (read.program, 12);
    assert.equal (read.values[0], 1, 'a value out of range was not clamped');
    assert.equal (read.values[1], null, 'a value left out came back');
    assert.equal (new TextDecoder().decode (written).includes ('\r'), false, 'line endings are not the plug-in\'s "\\n"');
});

test ('a link sets what is sound and keeps the rest', () => {
    const row = (id) => rowOf.get (id);
    for (const [hash, expected] of [
        ['#bar1=0.5&volume=-3', [[row ('bar1'), 0.5], [row ('volume'), -3]]],
        ['#bar1=abc&bar2=&nosuch=1&drive=Infinity&perc=NaN', []],
        ['#volume=1e9&bar3=-2', [[row ('volume'), 6], [row ('bar3'), 0]]],
        ['#bar1=0.12345&bar1=0.3', [[row ('bar1'), Math.fround (0.3)]]],
        ['', []], ['#%E0%A4%A', []], ['#&&==&', []],
    ])
        assert.deepEqual (valuesFromFragment (hash), expected, hash);
});

// The worklet's process() makes no typed-array views (nor any other array) per quantum: every
// typed array made while it renders is counted. Control: a quantum of another size must remake
// the two output views, and the counter sees them.
test ('the worklet makes no views per quantum', async () => {
    let Processor = null;
    const posted = [];
    globalThis.AudioWorkletProcessor = class { constructor () { this.port = { postMessage: (m) => posted.push (m), onmessage: null }; } };
    globalThis.registerProcessor = (name, type) => { Processor = type; };
    globalThis.sampleRate = 48000;
    await import (join (site, 'organ-worklet.js'));
    const bytes = readFileSync (join (site, 'organ-simd.wasm'));
    const organ = new Processor ({ processorOptions: { bytes, values: [], events: [[0, 0x90, 60, 100], [300, 0xc0, 4, 0]],
                                                       programs: { table: new Float32Array (128 * parameters.length).fill (0.5), enabled: true } } });
    const quantum = [[new Float32Array (128), new Float32Array (128)]];
    const short = [[new Float32Array (64), new Float32Array (64)]];
    organ.port.onmessage ({ data: { type: 'midi', data: [0x90, 64, 100] } });

    const made = { count: 0 };
    const counted = (Base) => new Proxy (Base, { construct (target, args) { ++made.count; return Reflect.construct (target, args); } });
    const originals = { Float32Array, Float64Array, Uint8Array };
    Object.assign (globalThis, { Float32Array: counted (Float32Array), Float64Array: counted (Float64Array), Uint8Array: counted (Uint8Array) });
    try {
        for (let i = 0; i < 100; ++i) organ.process ([], quantum);
        const steady = made.count;
        organ.process ([], short);
        assert.equal (steady, 0, `${steady} typed arrays made in 100 quanta`);
        assert.equal (made.count, 2, 'a quantum of another size made no new views: the counter sees nothing');
    } finally {
        Object.assign (globalThis, originals);
    }
    assert.ok (quantum[0][0].some ((v) => v !== 0), 'the worklet rendered silence');
    assert.ok (posted.some ((m) => m.type === 'recalled' && m.program === 5), 'the program change in the score was not recalled');
});
