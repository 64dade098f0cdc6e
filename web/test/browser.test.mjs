// The web edition in Debian's Chromium, headless: one case per run, named on the command line
// (ctest runs each; see Tests.cmake).
//   node browser.test.mjs <case> <site folder> <ruv_web_native> <docs folder>
import { execFileSync } from 'node:child_process';
import { readFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runCase, openPage, check, sleep, startAudio, engine, settledPeak, valueText } from './harness.mjs';

const [name, site, native, docs] = process.argv.slice (2);
const here = dirname (fileURLToPath (import.meta.url));
const fakeMidi = readFileSync (join (here, 'fake-midi.js'), 'utf8');
const { parameters, presets, format, applyPreset, defaults } = await import (join (site, 'params.js'));

const row = (id) => parameters.findIndex ((p) => p.id === id);

// The native render of the demo phrase (planar float32), with the given values by row.
function nativeRender (rate, values, { best = false } = {}) {
    const out = join (mkdtempSync (join (tmpdir(), 'ruv-web-')), 'native.f32');
    const settings = values.map ((v, r) => `${r}=${v.toPrecision (9)}`);
    execFileSync (native, ['render', String (rate), '128', out, ...(best ? ['best'] : []), ...settings]);
    const bytes = readFileSync (out);
    const all = new Float32Array (bytes.buffer, bytes.byteOffset, bytes.length / 4);
    return { left: all.subarray (0, all.length / 2), right: all.subarray (all.length / 2) };
}

function largestDifference (a, b) {
    check (a.left.length === b.left.length, `lengths differ: ${a.left.length} and ${b.left.length}`);
    let largest = 0;
    for (const channel of ['left', 'right'])
        for (let i = 0; i < a[channel].length; ++i) largest = Math.max (largest, Math.abs (a[channel][i] - b[channel][i]));
    return largest;
}

function peakOf (render) {
    let peak = 0;
    for (const channel of ['left', 'right']) for (const v of render[channel]) peak = Math.max (peak, Math.abs (v));
    return peak;
}

// The demo phrase rendered by the page itself through an OfflineAudioContext and the worklet.
async function pageRender (page, flavour, score, values) {
    const encoded = await page.evaluate (async ({ flavour, score, values }) => {
        const { renderScore } = await import ('./engine.js');
        const result = await renderScore ({ flavour, rate: score.rate, frames: score.frames, events: score.events, values });
        const encode = (floats) => {
            const bytes = new Uint8Array (floats.buffer, floats.byteOffset, floats.byteLength);
            let text = '';
            for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode (...bytes.subarray (i, i + 0x8000));
            return btoa (text);
        };
        return { left: encode (result.left), right: encode (result.right), kernels: result.kernels, ok: result.ok };
    }, { flavour, score, values });
    const decode = (text) => { const b = Buffer.from (text, 'base64'); return new Float32Array (b.buffer, b.byteOffset, b.length / 4); };
    return { left: decode (encoded.left), right: decode (encoded.right), kernels: encoded.kernels, ok: encoded.ok };
}

// The page equals the native baseline kernels on every sample, and the build machine's widest
// kernels within 1e-6. Controls: the render is not silent, and one drawbar a single step (0.001)
// away in the native render shows up as a difference, so equality here is not vacuous.
async function renderEqualsNative ({ browser, origin }, { flavour, rate, preset }) {
    const score = JSON.parse (execFileSync (native, ['score', String (rate)], { encoding: 'utf8' }));
    const values = preset === null ? defaults() : applyPreset (defaults(), preset);
    const { page, problems } = await openPage (browser, origin);
    const web = await pageRender (page, flavour, score, values);
    check (web.ok && web.kernels === 'baseline', `the page's organ did not start (${web.kernels})`);

    const baseline = nativeRender (rate, values);
    const exact = largestDifference (web, baseline);
    check (peakOf (baseline) > 0.05, `the native render is nearly silent (peak ${peakOf (baseline)})`);
    check (exact === 0, `the page differs from the native baseline render by up to ${exact}`);

    const widest = largestDifference (web, nativeRender (rate, values, { best: true }));
    check (widest <= 1e-6, `the page differs from the native default kernels' render by ${widest}`);

    // The loudest drawbar: one at 0 would stay below the partials' threshold when nudged.
    const nudged = values.slice();
    const loudest = nudged.indexOf (Math.max (...nudged.slice (0, 9)));
    nudged[loudest] = Math.fround (nudged[loudest] - 0.001);
    const control = largestDifference (web, nativeRender (rate, nudged));
    check (control > 1e-6, `a drawbar one step away went unnoticed (difference ${control})`);
    check (problems.length === 0, problems.join ('\n'));
    console.log (`${flavour}, ${rate} Hz, ${preset === null ? 'defaults' : presets[preset].name}: equal; `
                 + `${widest.toExponential (2)} from the default kernels; nudged drawbar ${control.toExponential (2)}`);
}

const cases = {};
for (const [flavour, rate, preset] of [['simd', 48000, null], ['scalar', 48000, null], ['simd', 48000, 2],
                                       ['scalar', 48000, 3], ['simd', 44100, 1], ['scalar', 44100, 0]])
    cases[`render_${flavour}_${rate}_${preset === null ? 'defaults' : 'preset' + preset}`] =
        (env) => renderEqualsNative (env, { flavour, rate, preset });

// Loads with the "Click to start" state, then starts on a click with the SIMD module, asking for
// nothing outside the site and logging no error.
cases.page_loads_clean = async ({ browser, origin }) => {
    const { page, context, problems } = await openPage (browser, origin);
    const requested = [];
    context.on ('request', (r) => requested.push (new URL (r.url()).pathname));
    check ((await page.textContent ('#start')).trim() === 'Click to start', 'no "Click to start" before audio runs');
    check ((await page.locator ('.cell').count()) === parameters.length, 'not one knob per parameter');
    check ((await page.locator ('#preset option:not([hidden])').count()) === presets.length, 'not one preset entry per factory preset');
    await startAudio (page);
    check (await page.isHidden ('#start'), 'the start button stays after the start');
    check (requested.includes ('/organ-simd.wasm') && !requested.includes ('/organ-scalar.wasm'),
           `Chromium has wasm SIMD, but the page fetched ${requested.filter ((p) => p.endsWith ('.wasm'))}`);
    await sleep (300);
    check (problems.length === 0, problems.join ('\n'));

    // The page's Content-Security-Policy runs no inline script (the organ above ran under it).
    const inline = await page.evaluate (() => new Promise ((resolve) => {
        document.addEventListener ('securitypolicyviolation', (e) => resolve (`refused ${e.effectiveDirective}`), { once: true });
        const script = document.createElement ('script');
        script.textContent = 'window.inlineRan = true;';
        document.head.append (script);
        setTimeout (() => resolve (window.inlineRan ? 'ran' : 'nothing'), 1000);
    }));
    check (inline === 'refused script-src-elem', `an inline script under the page's policy: ${inline}`);
};

// What a screen reader and the keys alone meet: every knob a slider named as in the plug-in with
// its value text, the preset box, the meter; Tab walks preset box, knobs in table order, keyboard.
cases.controls_for_keys_and_screen_readers = async ({ browser, origin }) => {
    const { page, problems } = await openPage (browser, origin);
    for (const p of parameters) {
        const name = p.drawbar ? `${p.name} drawbar` : p.name;
        const slider = page.getByRole ('slider', { name, exact: true });
        check ((await slider.count()) === 1, `no slider named "${name}"`);
        check ((await slider.getAttribute ('aria-valuetext')) === format (p, p.defaultValue), `"${name}" reads ${await slider.getAttribute ('aria-valuetext')}`);
    }
    check ((await page.getByRole ('combobox', { name: 'Preset' }).count()) === 1, 'no combo box named Preset');
    check ((await page.getByRole ('meter', { name: 'Output level' }).count()) === 1, 'no meter named Output level');

    await page.focus ('#preset');
    const walked = [];
    for (let i = 0; i < parameters.length + 3; ++i) {
        await page.keyboard.press ('Tab');
        walked.push (await page.evaluate (() => document.activeElement.id));
    }
    const expected = ['preset-menu'].concat (parameters.map ((p) => `param-${p.id}`), ['down', 'keyboard']);
    // The keys' labels and the keyboard's name say the plug-in's octave: A plays note 72, "C4".
    check ((await page.textContent ('.key[data-note="72"] .name')) === 'C4', 'note 72 is not labelled C4');
    check (/play C4 to E5/.test (await page.getAttribute ('#keyboard', 'aria-label')), 'the keyboard\'s name says another octave');
    check (JSON.stringify (walked) === JSON.stringify (expected), `Tab walks ${walked}`);

    // The MIDI learn menu from the keys: Shift+F10 on a knob, the arrows, Enter, Escape.
    await page.focus ('#param-drive');
    await page.keyboard.press ('Shift+F10');
    check (await page.isVisible ('#menu'), 'Shift+F10 on a knob opens no menu');
    check ((await page.evaluate (() => document.activeElement.textContent)) === 'Learn MIDI controller', 'the menu does not take the focus');
    await page.keyboard.press ('Enter');
    check (await page.isHidden ('#menu') && await page.locator ('.cell[data-learning] #param-drive').count() === 1,
           'Enter on "Learn MIDI controller" did not start learning');
    check ((await page.evaluate (() => document.activeElement.id)) === 'param-drive', 'the focus did not come back to the knob');
    await page.keyboard.press ('Escape');
    check (await page.locator ('.cell[data-learning]').count() === 0, 'Escape did not cancel learning');
    check (problems.length === 0, problems.join ('\n'));
};

// A long press on a knob opens the MIDI learn menu on a touch screen, as a right click does.
cases.learn_menu_by_long_press = async ({ browser, origin }) => {
    const { page, context, problems } = await openPage (browser, origin, { viewport: { width: 390, height: 760 }, hasTouch: true });
    const box = await page.locator ('#param-vibrato >> xpath=.. >> .knob').boundingBox();
    const point = { x: box.x + box.width / 2, y: box.y + box.height / 2, id: 1 };
    const cdp = await context.newCDPSession (page);
    await cdp.send ('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
    await sleep (150);
    check (await page.isHidden ('#menu'), 'a short touch opened the menu');
    await sleep (700);
    check (await page.isVisible ('#menu'), 'a long press opened no menu');
    await cdp.send ('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    check ((await valueText (page, 'vibrato')) === format (parameters[row ('vibrato')], parameters[row ('vibrato')].defaultValue),
           'the long press moved the knob');
    check ((await page.getAttribute ('#menu', 'aria-label')) === 'MIDI learn: Vibrato', 'the menu is not the vibrato knob\'s');
    check (problems.length === 0, problems.join ('\n'));
};

// A browser without wasm SIMD (Safari before 16.4) gets the scalar module, and it plays.
cases.page_without_simd_takes_scalar = async ({ browser, origin }) => {
    const init = 'const validate = WebAssembly.validate; WebAssembly.validate = (bytes) => '
               + '(new Uint8Array (bytes.buffer ?? bytes).includes (253) ? false : validate (bytes));';
    const { page, context, problems } = await openPage (browser, origin, { init });
    const requested = [];
    context.on ('request', (r) => requested.push (new URL (r.url()).pathname));
    await startAudio (page);
    check (requested.includes ('/organ-scalar.wasm') && !requested.includes ('/organ-simd.wasm'),
           `without SIMD the page fetched ${requested.filter ((p) => p.endsWith ('.wasm'))}`);
    await page.focus ('#keyboard');
    await page.keyboard.down ('g');
    check ((await settledPeak (page)) > 0.01, 'the scalar module does not sound');
    await page.keyboard.up ('g');
    check (problems.length === 0, problems.join ('\n'));
};

// The module is compiled once by the page and handed to the worklet: a restart for another latency
// fetches nothing and hands over the same module. A browser that cannot send a compiled module to
// the audio thread (DataCloneError) gets the bytes, and the organ plays. Controls: the page's
// nodes are seen to carry a module, and the refusing browser is seen to refuse one.
cases.page_hands_compiled_module = async ({ browser, origin }) => {
    const spy = (refuse) => `{
        const Node = AudioWorkletNode;
        window.organNodes = [];
        window.AudioWorkletNode = class extends Node {
            constructor (context, name, options) {
                const code = options.processorOptions.module ?? options.processorOptions.bytes;
                window.organNodes.push ({ code, compiled: code instanceof WebAssembly.Module });
                if (${refuse} && code instanceof WebAssembly.Module) throw new DOMException ('no modules here', 'DataCloneError');
                super (context, name, options);
            }
        };
    }`;
    const { page, context, problems } = await openPage (browser, origin, { init: spy (false) });
    const fetched = [];
    context.on ('request', (r) => { if (r.url().endsWith ('.wasm')) fetched.push (new URL (r.url()).pathname); });
    await startAudio (page);
    await page.selectOption ('#latency', 'playback');
    await page.waitForFunction (() => window.organNodes.length === 2 && document.body.dataset.audio === 'running');
    const handed = await page.evaluate (() => window.organNodes.map ((n) => n.compiled)
                                             .concat (window.organNodes[0].code === window.organNodes[1].code));
    check (JSON.stringify (handed) === '[true,true,true]', `compiled, compiled, the same module: ${handed}`);
    check (JSON.stringify (fetched) === '["/organ-simd.wasm"]', `the organ's module was fetched as ${fetched}`);

    const refusing = await openPage (browser, origin, { init: spy (true) });
    await startAudio (refusing.page);
    await refusing.page.focus ('#keyboard');
    await refusing.page.keyboard.down ('g');
    check ((await settledPeak (refusing.page)) > 0.01, 'given the bytes, the organ does not sound');
    await refusing.page.keyboard.up ('g');
    const tried = await refusing.page.evaluate (() => window.organNodes.map ((n) => n.compiled));
    check (JSON.stringify (tried) === '[true,false]', `the refusing browser's nodes: ${tried}`);
    check (problems.length === 0 && refusing.problems.length === 0, problems.concat (refusing.problems).join ('\n'));
};

// A mouse press on a key of the on-screen keyboard sounds and lights it; letting go ends it.
cases.keyboard_click_sounds = async ({ browser, origin }) => {
    const { page, problems } = await openPage (browser, origin);
    await startAudio (page);
    check ((await settledPeak (page)) === 0, 'the organ sounds before any key');
    const box = await page.locator ('.key[data-note="60"]').boundingBox();
    await page.mouse.move (box.x + box.width / 2, box.y + box.height * 0.8);
    await page.mouse.down();
    const held = await settledPeak (page);
    check (held > 0.01, `a click on C3 did not sound (peak ${held})`);
    check (await page.locator ('.key[data-note="60"].on').count() === 1, 'the clicked key is not lit');
    await page.mouse.up();
    const after = await settledPeak (page);
    check (after === 0, `the note goes on after the mouse let go (peak ${after})`);

    // Pressed on a key, dragged off the keyboard and let go there: the note ends all the same.
    await page.mouse.move (box.x + box.width / 2, box.y + box.height * 0.8);
    await page.mouse.down();
    check ((await settledPeak (page)) > 0.01, 'a second click did not sound');
    await page.mouse.move (box.x + box.width / 2, box.y - 150, { steps: 5 });
    await page.mouse.up();
    check ((await settledPeak (page)) === 0 && (await page.locator ('.key.on').count()) === 0,
           'a note pressed on the keyboard and let go off it goes on');
    check (problems.length === 0, problems.join ('\n'));
};

// Two fingers on a touch screen hold two keys at once; one slides to the next key; lifting them
// ends every note.
cases.keyboard_two_fingers = async ({ browser, origin }) => {
    const { page, context, problems } = await openPage (browser, origin, { viewport: { width: 390, height: 760 }, hasTouch: true });
    await startAudio (page);
    const centre = async (note) => {
        const box = await page.locator (`.key[data-note="${note}"]`).boundingBox();
        return { x: box.x + box.width / 2, y: box.y + box.height * 0.85 };
    };
    const [c, e, f] = [await centre (36), await centre (40), await centre (41)];
    const cdp = await context.newCDPSession (page);
    const touch = (type, points) => cdp.send ('Input.dispatchTouchEvent', { type, touchPoints: points });
    const lit = () => page.$$eval ('.key.on', (keys) => keys.map ((k) => Number (k.dataset.note)).sort ((a, b) => a - b));

    await touch ('touchStart', [{ ...c, id: 1 }, { ...e, id: 2 }]);
    check (JSON.stringify (await lit()) === '[36,40]', `two fingers light ${await lit()}`);
    check ((await settledPeak (page)) > 0.01, 'two fingers and no sound');
    await touch ('touchMove', [{ ...c, id: 1 }, { ...f, id: 2 }]);
    check (JSON.stringify (await lit()) === '[36,41]', `a finger slid from E to F lights ${await lit()}`);
    await touch ('touchEnd', []);
    check ((await lit()).length === 0, `keys stay lit after the fingers lift: ${await lit()}`);
    check ((await settledPeak (page)) === 0, 'notes sound on after the fingers lift');
    check (problems.length === 0, problems.join ('\n'));
};

// The computer keys play a held note; the drawbars, moved with the keys, silence it and bring it
// back, and reach the organ with the values shown. The step keys move as the plug-in's.
cases.drawbars_by_keyboard = async ({ browser, origin }) => {
    const { page, problems } = await openPage (browser, origin);
    await startAudio (page);
    await page.focus ('#keyboard');
    await page.keyboard.down ('a'); // C5
    check ((await settledPeak (page)) > 0.01, 'the computer key "a" did not sound');
    await page.keyboard.up ('a');
    check ((await settledPeak (page)) === 0, 'the computer key "a" let go and still sounding');

    // Held by the mouse: the computer keys let go of their notes when the keyboard loses the focus.
    const box = await page.locator ('.key[data-note="60"]').boundingBox();
    await page.mouse.move (box.x + box.width / 2, box.y + box.height * 0.8);
    await page.mouse.down();
    const before = await settledPeak (page, 500);
    check (before > 0.01, `a held click did not sound (peak ${before})`);

    for (const p of parameters.filter ((p) => p.drawbar).concat ([parameters[row ('perc')]])) {
        await page.focus (`#param-${p.id}`);
        await page.keyboard.press ('Home');
    }
    const silenced = await settledPeak (page, 500);
    check (silenced === 0, `every drawbar at 0 and the note still sounds (peak ${silenced})`);

    await page.focus ('#param-bar3');
    await page.keyboard.press ('End');
    const back = await settledPeak (page);
    check (back > 0.01, `8' drawbar pulled out by the End key, yet silence (peak ${back})`);
    await page.mouse.up();

    const steps = [ // control, keys, value shown after
        ['bar2', ['ArrowUp'], '1 %'], ['bar2', ['PageUp'], '11 %'], ['bar2', ['ArrowDown', 'ArrowLeft'], '9 %'],
        ['volume', ['ArrowDown'], '-10.7 dB'], ['volume', ['End'], '6.0 dB'], ['volume', ['PageDown'], '-0.6 dB'],
    ];
    for (const [id, keys, expected] of steps) {
        await page.focus (`#param-${id}`);
        for (const key of keys) await page.keyboard.press (key);
        const shown = await valueText (page, id);
        check (shown === expected, `${id} after ${keys.join (', ')}: ${shown}, expected ${expected}`);
    }
    const { values } = await engine (page);
    const shownValues = await page.$$eval ('.cell input', (inputs) => inputs.map ((i) => Number (i.value)));
    check (values.every ((v, r) => v === Math.fround (shownValues[r])), `the organ's values ${values} are not the page's ${shownValues}`);
    check (problems.length === 0, problems.join ('\n'));
};

// A factory preset chosen in the box sets every value it names, in the page and in the organ, and
// the settings come back after a reload.
cases.preset_sets_values = async ({ browser, origin }) => {
    const { page, problems } = await openPage (browser, origin);
    await startAudio (page);
    // A preset sets the values it names and leaves the others, as the plug-in's programs do:
    // after Flute Stop, Jazz Trio keeps its vibrato (40 %).
    let expected = defaults();
    for (const [index, named] of [[3, { bar1: '0 %', vibrato: '40 %', rotary: '15 %' }], [1, { bar1: '90 %', vibrato: '40 %', perc: '60 %' }]]) {
        const previous = expected;
        expected = applyPreset (previous, index);
        const changed = expected.filter ((v, r) => v !== Math.fround (previous[r])).length;
        check (changed >= 4, `preset ${index} hardly differs from the values before: a weak check`);
        await page.selectOption ('#preset', String (index));
        for (const [id, text] of Object.entries (named)) {
            const shown = await valueText (page, id);
            check (shown === text, `${presets[index].name}: ${id} shows ${shown}, expected ${text}`);
        }
        const shown = await page.$$eval ('.cell input', (inputs) => inputs.map ((i) => i.getAttribute ('aria-valuetext')));
        parameters.forEach ((p, r) => check (shown[r] === format (p, expected[r]),
                                             `${presets[index].name}: ${p.id} shows ${shown[r]}, expected ${format (p, expected[r])}`));
        const { values } = await engine (page);
        check (values.every ((v, r) => v === Math.fround (expected[r])), `${presets[index].name}: the organ has ${values}`);
    }
    await page.reload();
    await page.waitForSelector ('#controls .cell');
    check ((await page.inputValue ('#preset')) === '1', 'the preset box forgot its choice after a reload');
    check ((await valueText (page, 'perc')) === '60 %' && (await valueText (page, 'vibrato')) === '40 %',
           'the values were not kept across a reload');
    check (problems.length === 0, problems.join ('\n'));
};

// A faked Web MIDI input plays notes; sustain and sostenuto hold them as in the plug-in; an input
// plugged in later plays too.
cases.midi_notes_and_pedals = async ({ browser, origin }) => {
    const { page, problems } = await openPage (browser, origin, { init: fakeMidi });
    await startAudio (page);
    await page.waitForFunction (() => document.body.dataset.midi === 'open');
    const send = (bytes, id) => page.evaluate (({ bytes, id }) => window.fakeMidi.send (bytes, id), { bytes, id });
    const steps = [ // what is sent, then whether the organ sounds
        [[0x90, 60, 100], true, 'note on'],
        [[0x80, 60, 0], false, 'note off'],
        [[0xb0, 64, 127], false, 'sustain down alone'],
        [[0x90, 62, 100], true, 'note on under sustain'],
        [[0x80, 62, 0], true, 'note off held by sustain'],
        [[0xb0, 64, 0], false, 'sustain up'],
        [[0x90, 64, 100], true, 'note on'],
        [[0xb0, 66, 127], true, 'sostenuto down on a held note'],
        [[0x80, 64, 0], true, 'note off held by sostenuto'],
        [[0xb0, 66, 0], false, 'sostenuto up'],
        [[0x91, 67, 0], false, 'note on with velocity 0 (a note off)'],
    ];
    for (const [bytes, sounds, what] of steps) {
        check (await send (bytes), 'the page did not open the MIDI input');
        const peak = await settledPeak (page);
        check ((peak > 0.01) === sounds && (sounds || peak === 0), `${what} (${bytes}): peak ${peak}`);
    }
    check (await page.locator ('.key.on').count() === 0, 'keys stay lit after their notes ended');
    await page.evaluate (() => window.fakeMidi.plug ('two'));
    check (await send ([0x90, 48, 100], 'two'), 'an input plugged in later was not opened');
    check ((await settledPeak (page)) > 0.01, 'a note from the input plugged in later is silent');
    check (await page.locator ('.key[data-note="48"].on').count() === 1, 'a MIDI note does not light its key');
    check (problems.length === 0, problems.join ('\n'));
};

// MIDI learn as in the plug-in: right click, learn, the controller on its channel only, pedals
// never learnt, invert, one parameter per controller, kept across a reload, forget.
cases.midi_learn = async ({ browser, origin }) => {
    const { page, problems } = await openPage (browser, origin, { init: fakeMidi });
    await startAudio (page);
    await page.waitForFunction (() => document.body.dataset.midi === 'open');
    const send = (bytes) => page.evaluate ((bytes) => window.fakeMidi.send (bytes), bytes);
    const menu = async (id, item) => {
        await page.click (`#param-${id} >> xpath=.. >> .knob`, { button: 'right' });
        await page.click (`#menu button:has-text("${item}")`);
    };
    const mark = (id) => page.textContent (`#param-${id} >> xpath=.. >> .mark`);

    await menu ('bar3', 'Learn MIDI controller');
    check (await page.locator ('.cell[data-learning]').count() === 1, 'the knob does not show it is learning');
    await send ([0xb2, 64, 0]);   // sustain on channel 3: never learnt
    await send ([0xb2, 121, 0]);  // a channel-mode message: never learnt
    check ((await mark ('bar3')) === '', 'a pedal or channel-mode controller was learnt');
    await send ([0xb2, 21, 0]);   // CC 21 on channel 3
    check ((await mark ('bar3')) === 'CC21', `the knob shows "${await mark ('bar3')}" after learning`);

    const moves = [ // message, 8' drawbar shown after
        [[0xb2, 21, 0], '0 %'], [[0xb2, 21, 127], '100 %'], [[0xb3, 21, 0], '100 %'], // channel 4: not this mapping
        [[0xb2, 22, 0], '100 %'], [[0xb2, 21, 64], '50 %'],
    ];
    for (const [bytes, expected] of moves) {
        await send (bytes);
        check ((await valueText (page, 'bar3')) === expected, `after ${bytes}: ${await valueText (page, 'bar3')}, expected ${expected}`);
    }
    check ((await engine (page)).values[row ('bar3')] === Math.fround (64 / 127), 'the learnt move did not reach the organ');

    await menu ('bar3', 'Invert');
    await send ([0xb2, 21, 127]);
    check ((await valueText (page, 'bar3')) === '0 %', 'inverted: 127 should be the bottom');

    await page.reload();
    await page.waitForSelector ('#controls .cell');
    await startAudio (page);
    await page.waitForFunction (() => document.body.dataset.midi === 'open');
    check ((await mark ('bar3')) === 'CC21', 'the mapping was not kept across a reload');
    await send ([0xb2, 21, 0]);
    check ((await valueText (page, 'bar3')) === '100 %', 'the inversion was not kept across a reload');

    await menu ('bar1', 'Learn MIDI controller');
    await send ([0xb2, 21, 127]);
    check ((await mark ('bar1')) === 'CC21' && (await mark ('bar3')) === '', 'a controller answers two knobs');
    await menu ('bar1', 'Forget MIDI controller (CC 21, channel 3)');
    const before = await valueText (page, 'bar1');
    await send ([0xb2, 21, 0]);
    check ((await mark ('bar1')) === '' && (await valueText (page, 'bar1')) === before, 'a forgotten controller still moves the knob');
    check (problems.length === 0, problems.join ('\n'));
};

// Where the browser has neither AudioWorklet nor Web MIDI the page says so, and the controls work.
cases.no_worklet_no_midi = async ({ browser, origin }) => {
    const init = 'delete window.AudioWorkletNode; delete Navigator.prototype.requestMIDIAccess;';
    const { page, problems } = await openPage (browser, origin, { init });
    const text = await page.textContent ('#notice');
    check (/no AudioWorklet/.test (text) && /no Web MIDI/i.test (text), `the notice says: ${text}`);
    check (text.split (/(?<=\.) /).length === 1, `two notices where one says it: ${text}`);
    await page.click ('#start');
    check ((await page.textContent ('#notice')) === text, `starting added to the notice: ${await page.textContent ('#notice')}`);
    await page.focus ('#param-bar2');
    await page.keyboard.press ('ArrowUp');
    check ((await valueText (page, 'bar2')) === '1 %', 'the knobs do not work without audio');
    check (problems.length === 0, problems.join ('\n'));
};

// The pictures for the README, at a desktop and a phone width; on the phone the grid wraps and
// nothing is wider than the screen.
cases.screenshots = async ({ browser, origin }) => {
    for (const [file, viewport, columns] of [['web-desktop.png', { width: 760, height: 470 }, 7],
                                             ['web-phone.png', { width: 390, height: 760 }, 4]]) {
        const { page, problems } = await openPage (browser, origin, { viewport, hasTouch: viewport.width < 500 });
        const tops = await page.$$eval ('.cell', (cells) => cells.map ((c) => c.getBoundingClientRect().top));
        const perRow = tops.filter ((t) => t === tops[0]).length;
        check (perRow === columns, `${file}: ${perRow} knobs in the first row, expected ${columns}`);
        const overflow = await page.evaluate (() => document.documentElement.scrollWidth - window.innerWidth);
        check (overflow <= 0, `${file}: the page is ${overflow} px wider than the screen`);
        await page.screenshot ({ path: join (docs, file), fullPage: true });
        check (problems.length === 0, problems.join ('\n'));
    }
};

await runCase (cases, name, site);
