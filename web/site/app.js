// The editor page: the fourteen knobs, the preset box, the OUT meter and the keyboard, the audio
// graph once the user starts it, Web MIDI with MIDI learn, and the settings kept in the browser.
import { parameters, presets, rowOf, clamp, toNormalised, fromNormalised, snap, format, keyStep, pageStep,
         accessibleName, defaults, applyPreset } from './params.js';
import { MidiLearn, describe } from './learn.js';
import { Keyboard } from './keyboard.js';
import { fetchModule, workletUrl, hasWasmSimd } from './engine.js';

const storageKey = 'ruv-azozu-web';
const ids = parameters.map ((p) => p.id);
const $ = (selector) => document.querySelector (selector);

const state = {
    values: defaults(),
    preset: 0,
    lowestKey: 36,
};
const learn = new MidiLearn (parameters.length);
const cells = [];
let audio = null;        // { context, node } once started
let starting = null;     // the start's promise
const pending = [];      // messages for the worklet before it exists
const statusText = (text) => { $('#status').textContent = text; };

// Settings ----------------------------------------------------------------------------------
function load () {
    let saved = null;
    try { saved = JSON.parse (localStorage.getItem (storageKey)); } catch { saved = null; }
    if (!saved || typeof saved !== 'object') return;
    if (saved.values && typeof saved.values === 'object')
        for (const [id, value] of Object.entries (saved.values)) {
            const row = rowOf.get (id);
            if (row !== undefined && Number.isFinite (value)) state.values[row] = snap (parameters[row], value);
        }
    if (Number.isInteger (saved.preset) && saved.preset >= 0 && saved.preset < presets.length) state.preset = saved.preset;
    if (Number.isInteger (saved.lowestKey) && saved.lowestKey >= 0 && saved.lowestKey <= 120) state.lowestKey = saved.lowestKey;
    learn.restore (saved.midiLearn, ids);
}

function save () {
    const values = Object.fromEntries (ids.map ((id, row) => [id, state.values[row]]));
    try {
        localStorage.setItem (storageKey, JSON.stringify ({ values, preset: state.preset, lowestKey: state.lowestKey,
                                                             midiLearn: learn.toJSON (ids) }));
    } catch { /* private mode or full: the page works without */ }
}

// The worklet ------------------------------------------------------------------------------
function send (message) {
    if (audio) audio.node.port.postMessage (message);
    else if (starting) pending.push (message);
}

function sendMidi (data) {
    // Before the start only the click or key that starts the organ is kept (it sounds once the
    // organ runs); parameters go with the start itself.
    if (audio || starting) send ({ type: 'midi', data });
}

async function start () {
    if (audio || starting) return starting;
    const button = $('#start');
    if (!window.AudioWorkletNode || !window.AudioContext) {
        button.textContent = 'No audio here'; // the notice says why
        button.disabled = true;
        return null;
    }
    button.dataset.state = 'starting';
    button.textContent = 'Starting…';
    starting = (async () => {
        const context = new AudioContext ({ latencyHint: 'interactive' });
        const [bytes] = await Promise.all ([fetchModule (hasWasmSimd() ? 'simd' : 'scalar'), context.audioWorklet.addModule (workletUrl)]);
        const node = new AudioWorkletNode (context, 'ruv-organ', {
            numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
            processorOptions: { bytes, values: state.values.slice() },
        });
        const replies = new Map();
        node.port.onmessage = (e) => {
            const message = e.data;
            if (message.type === 'peak') showPeak (message.peak);
            else if (message.type === 'state') replies.get (message.id)?.(message);
            else if (message.type === 'ready') document.body.dataset.kernels = message.kernels;
        };
        node.onprocessorerror = () => notice ('The organ stopped with an error in its audio thread; reload the page to start it again.');
        node.connect (context.destination);
        await context.resume();
        audio = { context, node, replies, nextQuery: 0 };
        for (const message of pending.splice (0)) node.port.postMessage (message);
        button.dataset.state = 'running';
        button.textContent = 'Running';
        document.body.dataset.audio = 'running';
        statusText ('Audio started');
        startMidi();
        return audio;
    }) ();
    try {
        return await starting;
    } catch (error) {
        starting = null;
        pending.length = 0;
        button.dataset.state = '';
        button.textContent = 'Click to start';
        notice (`The organ could not start: ${error.message}`);
        return null;
    }
}

// The organ's own parameter values and its last block's peak, asked of the worklet (the tests
// compare them with the page's).
function queryEngine () {
    if (!audio) return Promise.resolve (null);
    const id = ++audio.nextQuery;
    return new Promise ((resolve) => {
        audio.replies.set (id, ({ values, peak }) => { audio.replies.delete (id); resolve ({ values, peak }); });
        audio.node.port.postMessage ({ type: 'query', id });
    });
}
window.ruvAzozu = { queryEngine, start };

function notice (text) {
    const element = $('#notice');
    element.hidden = false;
    element.textContent = element.textContent ? `${element.textContent} ${text}` : text;
}

// The meter: the loudest block of the last ~20 ms, falling back 20 dB a second like a needle.
let shown = 0, shownAt = 0;
function showPeak (peak) {
    const now = performance.now();
    shown = Math.max (peak, shown * Math.pow (10, -(now - shownAt) / 1000));
    shownAt = now;
    const meter = $('#out');
    const db = 20 * Math.log10 (Math.max (shown, 1e-6));
    meter.querySelector ('.meter-fill').style.width = `${Math.max (0, Math.min (1, (db + 60) / 60)) * 100}%`;
    meter.toggleAttribute ('data-hot', shown > 0.92);
    meter.setAttribute ('aria-valuenow', shown.toFixed (4));
    meter.setAttribute ('aria-valuetext', shown < 1e-4 ? 'silent' : `${db.toFixed (0)} dB`);
}

// Knobs -------------------------------------------------------------------------------------
const arcStart = -135, arcSweep = 270; // degrees from the top, clockwise
function polar (r, degrees) {
    const a = (degrees - 90) * Math.PI / 180;
    return [26 + r * Math.cos (a), 26 + r * Math.sin (a)];
}
function arc (r, from, to) {
    const [x0, y0] = polar (r, from), [x1, y1] = polar (r, to);
    return `M${x0.toFixed (2)} ${y0.toFixed (2)}A${r} ${r} 0 ${to - from > 180 ? 1 : 0} 1 ${x1.toFixed (2)} ${y1.toFixed (2)}`;
}

function buildControls () {
    const container = $('#controls');
    parameters.forEach ((p, row) => {
        const cell = document.createElement ('div');
        cell.className = 'cell';
        const id = `param-${p.id}`;
        cell.innerHTML = `
            <label for="${id}">${p.caption}${p.drawbar ? '<span class="sr-only"> drawbar</span>' : ''}</label>
            <div class="knob" aria-hidden="true"><svg width="52" height="52" viewBox="0 0 52 52">
              <circle cx="26" cy="26" r="17" fill="var(--knob)" stroke="var(--outline)"/>
              <path class="track" fill="none" stroke="var(--track)" stroke-width="3.5" stroke-linecap="round"/>
              <path class="value" fill="none" stroke="var(--accent)" stroke-width="3.5" stroke-linecap="round"/>
              <line class="pointer" x1="26" y1="26" x2="26" y2="14" stroke="var(--text)" stroke-width="2" stroke-linecap="round"/>
            </svg></div>
            <output for="${id}" aria-hidden="true"></output>
            <span class="mark" aria-hidden="true"></span>
            <input type="range" id="${id}" min="${p.minimum}" max="${p.maximum}" step="${p.step}"
                   aria-label="${accessibleName (p)}">`;
        container.append (cell);
        const input = cell.querySelector ('input');
        const knob = cell.querySelector ('.knob');
        cell.querySelector ('.track').setAttribute ('d', arc (22, arcStart, arcStart + arcSweep));
        cells[row] = { cell, input, knob, output: cell.querySelector ('output'), mark: cell.querySelector ('.mark') };

        input.addEventListener ('input', () => setValue (row, Number (input.value)));
        input.addEventListener ('keydown', (e) => knobKey (row, e));

        // Dragging: 250 px up or down for the whole range (the plug-in's), double-click resets.
        let drag = null, pressTimer = 0;
        knob.addEventListener ('pointerdown', (e) => {
            if (e.button !== 0) return;
            e.preventDefault();
            input.focus ({ preventScroll: true, focusVisible: false });
            if (learn.learning === row) { learn.cancelLearning(); showLearn(); return; }
            knob.setPointerCapture (e.pointerId);
            drag = { y: e.clientY, x: e.clientX, from: toNormalised (p, state.values[row]), moved: false };
            // A long press of a finger or pen opens the MIDI learn menu, as a right click does.
            clearTimeout (pressTimer);
            if (e.pointerType !== 'mouse') pressTimer = setTimeout (() => { if (drag && !drag.moved) { drag = null; openMenu (row, e.clientX, e.clientY); } }, 550);
        });
        knob.addEventListener ('pointermove', (e) => {
            if (!drag) return;
            if (Math.abs (e.clientY - drag.y) + Math.abs (e.clientX - drag.x) > 4) drag.moved = true;
            if (drag.moved) setValue (row, fromNormalised (p, drag.from + (drag.y - e.clientY) / 250));
        });
        const endDrag = () => { drag = null; clearTimeout (pressTimer); };
        knob.addEventListener ('pointerup', endDrag);
        knob.addEventListener ('pointercancel', endDrag);
        knob.addEventListener ('dblclick', () => setValue (row, p.defaultValue));
        cell.addEventListener ('contextmenu', (e) => { e.preventDefault(); endDrag(); openMenu (row, e.clientX, e.clientY); });
    });
}

function knobKey (row, e) {
    const p = parameters[row];
    const value = state.values[row];
    const moves = {
        ArrowUp: value + keyStep (p), ArrowRight: value + keyStep (p),
        ArrowDown: value - keyStep (p), ArrowLeft: value - keyStep (p),
        PageUp: value + pageStep (p), PageDown: value - pageStep (p),
        Home: p.minimum, End: p.maximum,
    };
    if (e.key in moves && !e.altKey && !e.ctrlKey && !e.metaKey) {
        e.preventDefault();
        setValue (row, moves[e.key]);
    } else if (e.key === 'ContextMenu' || (e.key === 'F10' && e.shiftKey)) {
        e.preventDefault();
        const box = cells[row].knob.getBoundingClientRect();
        openMenu (row, box.left, box.bottom);
    }
}

// A controller's move reaches the organ unsnapped, as the plug-in's MIDI learn stores it.
function setValue (row, value, { fromPreset = false, exact = false } = {}) {
    const p = parameters[row];
    const next = exact ? Math.fround (clamp (p, value)) : snap (p, value);
    if (next !== state.values[row]) {
        state.values[row] = next;
        send ({ type: 'set', row, value: next });
    }
    showValue (row);
    if (!fromPreset) save();
}

function showValue (row) {
    const p = parameters[row];
    const value = state.values[row];
    const { input, output, cell } = cells[row];
    const angle = arcStart + arcSweep * toNormalised (p, value);
    const text = format (p, value);
    input.value = String (value);
    input.setAttribute ('aria-valuetext', text);
    output.textContent = text;
    const valuePath = cell.querySelector ('.value');
    if (angle > arcStart + 0.5) valuePath.setAttribute ('d', arc (22, arcStart, angle));
    else valuePath.removeAttribute ('d');
    const [x, y] = polar (12, angle);
    const pointer = cell.querySelector ('.pointer');
    pointer.setAttribute ('x2', x.toFixed (2));
    pointer.setAttribute ('y2', y.toFixed (2));
}

// MIDI learn menu ----------------------------------------------------------------------------
function openMenu (row, x, y) {
    const menu = $('#menu');
    const mapping = learn.mappings[row];
    const learning = learn.learning === row;
    const items = [
        { label: learning ? 'Cancel learning' : 'Learn MIDI controller', action: () => {
            if (learning) learn.cancelLearning();
            else { learn.startLearning (row); statusText (`${accessibleName (parameters[row])}: move a MIDI controller to learn it; Escape cancels`); }
        } },
        { label: mapping ? `Forget MIDI controller (${describe (mapping)})` : 'Forget MIDI controller', enabled: !!mapping,
          action: () => learn.forget (row) },
        { label: 'Invert', enabled: !!mapping, checked: !!mapping?.inverted, action: () => learn.setInverted (row, !mapping.inverted) },
        null,
        { label: 'Forget all MIDI controllers', enabled: learn.hasMappings(), action: () => learn.forgetAll() },
    ];
    menu.replaceChildren();
    menu.setAttribute ('aria-label', `MIDI learn: ${accessibleName (parameters[row])}`);
    for (const item of items) {
        if (!item) { menu.append (document.createElement ('hr')); continue; }
        const button = document.createElement ('button');
        button.type = 'button';
        button.textContent = item.label;
        button.setAttribute ('role', item.checked !== undefined ? 'menuitemcheckbox' : 'menuitem');
        if (item.checked !== undefined) button.setAttribute ('aria-checked', String (item.checked));
        button.disabled = item.enabled === false;
        button.addEventListener ('click', () => { closeMenu(); item.action(); showLearn(); save(); });
        menu.append (button);
    }
    menu.hidden = false;
    menu.dataset.row = row;
    const box = menu.getBoundingClientRect();
    menu.style.left = `${Math.max (4, Math.min (x, innerWidth - box.width - 4))}px`;
    menu.style.top = `${Math.max (4, Math.min (y, innerHeight - box.height - 4))}px`;
    menu.querySelector ('button:not(:disabled)')?.focus();
}

function closeMenu () {
    const menu = $('#menu');
    if (menu.hidden) return;
    menu.hidden = true;
    cells[Number (menu.dataset.row)]?.input.focus ({ preventScroll: true });
}

function menuKey (e) {
    const menu = $('#menu');
    if (menu.hidden) return false;
    const buttons = [...menu.querySelectorAll ('button:not(:disabled)')];
    const at = buttons.indexOf (document.activeElement);
    if (e.key === 'Escape' || e.key === 'Tab') { e.preventDefault(); closeMenu(); return true; }
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        e.preventDefault();
        buttons[(at + (e.key === 'ArrowDown' ? 1 : buttons.length - 1)) % buttons.length]?.focus();
        return true;
    }
    return false;
}

function showLearn () {
    cells.forEach (({ cell, mark, input }, row) => {
        const mapping = learn.mappings[row];
        mark.textContent = mapping ? `CC${mapping.controller}` : '';
        cell.toggleAttribute ('data-learning', learn.learning === row);
        input.setAttribute ('aria-description', mapping ? `MIDI ${describe (mapping)}${mapping.inverted ? ', inverted' : ''}` : '');
    });
}

// MIDI in: Web MIDI inputs, every one, those plugged in later too -----------------------------
let keyboard = null;
function midiIn (data) {
    const status = data[0] & 0xf0;
    if (data[0] >= 0xf0 || data.length < 2) return; // clock, sysex and the like: nothing to play
    const moves = learn.process (data);
    const learnt = learn.learning === -1 && $('[data-learning]') !== null;
    for (const [row, normalised] of moves) setValue (row, fromNormalised (parameters[row], normalised), { exact: true });
    if (learnt) { showLearn(); save(); statusText ('MIDI controller learnt'); }
    sendMidi (Array.from (data));
    if (status === 0x90 || status === 0x80) keyboard.show (data[1], status === 0x90 && data[2] > 0);
}

async function startMidi () {
    if (!navigator.requestMIDIAccess) {
        notice ('This browser has no Web MIDI (Safari has none): play the on-screen keyboard or the computer keys.');
        return;
    }
    try {
        const access = await navigator.requestMIDIAccess ({ sysex: false });
        const attach = () => {
            for (const input of access.inputs.values())
                if (input.onmidimessage === null || input.onmidimessage === undefined)
                    input.onmidimessage = (e) => midiIn (e.data);
        };
        attach();
        access.addEventListener ('statechange', attach);
        document.body.dataset.midi = 'open';
    } catch (error) {
        notice ('MIDI inputs are not available (permission refused): the on-screen keyboard still plays.');
    }
}

// Wiring ------------------------------------------------------------------------------------
function buildPresets () {
    const select = $('#preset');
    presets.forEach ((preset, index) => select.add (new Option (preset.name, String (index))));
    select.value = String (state.preset);
    select.addEventListener ('change', () => {
        state.preset = Number (select.value);
        const values = applyPreset (state.values, state.preset);
        values.forEach ((value, row) => setValue (row, value, { fromPreset: true }));
        save();
        statusText (`Preset ${presets[state.preset].name}`);
    });
}

function main () {
    load();
    buildControls();
    buildPresets();
    parameters.forEach ((p, row) => showValue (row));
    showLearn();

    keyboard = new Keyboard ($('#keyboard'), {
        play: (data) => sendMidi (data),
        lowest: state.lowestKey,
        onLowestChange: (lowest) => { state.lowestKey = lowest; save(); },
    });
    $('#down').addEventListener ('click', () => keyboard.shift (-1));
    $('#up').addEventListener ('click', () => keyboard.shift (1));
    $('#start').addEventListener ('click', () => start());

    // The first click or key anywhere starts the audio (browsers allow it only then); a key on
    // the keyboard plays once the organ runs.
    const first = () => { start(); };
    document.addEventListener ('pointerdown', first, { capture: true, once: true });
    document.addEventListener ('keydown', (e) => {
        if (menuKey (e)) return;
        if (e.key === 'Escape' && learn.learning >= 0) { learn.cancelLearning(); showLearn(); save(); statusText ('Learning cancelled'); return; }
        const onKeyboard = document.activeElement === $('#keyboard') || document.activeElement === document.body;
        if (!audio && !e.repeat && (onKeyboard || e.key === 'Enter' || e.key === ' ')) start(); // sets `starting` at once
        if (onKeyboard && keyboard.computerKey (e, true)) e.preventDefault();
    });
    document.addEventListener ('keyup', (e) => { keyboard.computerKey (e, false); });
    document.addEventListener ('pointerdown', (e) => { if (!$('#menu').contains (e.target)) closeMenu(); });

    if (!window.isSecureContext) notice ('This page is not served over HTTPS (or from localhost), so the browser keeps audio worklets and MIDI from it.');
    else if (!window.AudioWorkletNode) notice ('This browser has no AudioWorklet, so the organ cannot sound here. The controls still work.');
    if (!navigator.requestMIDIAccess) notice ('No Web MIDI here: play the on-screen keyboard or the computer keys.');
}

main();
