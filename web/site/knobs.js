// The fourteen knobs: each a real range input (labelled, read by screen readers) under a drawn
// knob, turned by dragging (250 px for the whole range, as the plug-in's), by the plug-in's keys,
// double-clicked back to its default; a long press or right click opens its MIDI learn menu.
import { parameters, clamp, toNormalised, fromNormalised, snap, format, keyStep, pageStep, accessibleName } from './params.js';
import { send } from './audio.js';

const arcStart = -135, arcSweep = 270; // degrees from the top, clockwise
const dragPixels = 250, longPressMs = 550;

function polar (r, degrees) {
    const a = (degrees - 90) * Math.PI / 180;
    return [26 + r * Math.cos (a), 26 + r * Math.sin (a)];
}

function arc (r, from, to) {
    const [x0, y0] = polar (r, from), [x1, y1] = polar (r, to);
    return `M${x0.toFixed (2)} ${y0.toFixed (2)}A${r} ${r} 0 ${to - from > 180 ? 1 : 0} 1 ${x1.toFixed (2)} ${y1.toFixed (2)}`;
}

// hooks: { changed () after a hand moved a knob, menu (row, x, y) opens its learn menu,
//          pressed (row) true when the press is used up (it cancelled learning) }
export function buildKnobs (state, hooks) {
    const container = document.querySelector ('#controls');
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
        state.cells[row] = { cell, input, knob, output: cell.querySelector ('output'), mark: cell.querySelector ('.mark'),
                             valuePath: cell.querySelector ('.value'), pointer: cell.querySelector ('.pointer') };
        const move = (value) => { setValue (state, row, value); hooks.changed(); };

        input.addEventListener ('input', () => move (Number (input.value)));
        input.addEventListener ('keydown', (e) => knobKey (state, row, e, move, hooks));

        let drag = null, pressTimer = 0;
        knob.addEventListener ('pointerdown', (e) => {
            if (e.button !== 0) return;
            e.preventDefault();
            input.focus ({ preventScroll: true, focusVisible: false });
            if (hooks.pressed (row)) return;
            knob.setPointerCapture (e.pointerId);
            drag = { y: e.clientY, x: e.clientX, from: toNormalised (p, state.values[row]), moved: false };
            // A long press of a finger or pen opens the MIDI learn menu, as a right click does.
            clearTimeout (pressTimer);
            if (e.pointerType !== 'mouse')
                pressTimer = setTimeout (() => { if (drag && !drag.moved) { drag = null; hooks.menu (row, e.clientX, e.clientY); } }, longPressMs);
        });
        knob.addEventListener ('pointermove', (e) => {
            if (!drag) return;
            if (Math.abs (e.clientY - drag.y) + Math.abs (e.clientX - drag.x) > 4) drag.moved = true;
            if (drag.moved) move (fromNormalised (p, drag.from + (drag.y - e.clientY) / dragPixels));
        });
        const endDrag = () => { drag = null; clearTimeout (pressTimer); };
        knob.addEventListener ('pointerup', endDrag);
        knob.addEventListener ('pointercancel', endDrag);
        knob.addEventListener ('dblclick', () => move (p.defaultValue));
        cell.addEventListener ('contextmenu', (e) => { e.preventDefault(); endDrag(); hooks.menu (row, e.clientX, e.clientY); });
    });
    parameters.forEach ((p, row) => showValue (state, row));
}

function knobKey (state, row, e, move, hooks) {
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
        move (moves[e.key]);
    } else if (e.key === 'ContextMenu' || (e.key === 'F10' && e.shiftKey)) {
        e.preventDefault();
        const box = state.cells[row].knob.getBoundingClientRect();
        hooks.menu (row, box.left, box.bottom);
    }
}

// Sets a value in the page and the organ. exact: a controller's move, which reaches the organ
// unsnapped, as the plug-in's MIDI learn stores it. inOrgan: the organ has it already (a recall
// by Program Change in the worklet).
export function setValue (state, row, value, { exact = false, inOrgan = false } = {}) {
    const p = parameters[row];
    const next = exact ? Math.fround (clamp (p, value)) : snap (p, value);
    if (next !== state.values[row]) {
        state.values[row] = next;
        if (!inOrgan) send (state, { type: 'set', row, value: next });
    }
    showValue (state, row);
}

export function showValue (state, row) {
    const p = parameters[row];
    const value = state.values[row];
    const { input, output, valuePath, pointer } = state.cells[row];
    const angle = arcStart + arcSweep * toNormalised (p, value);
    const text = format (p, value);
    input.value = String (value);
    input.setAttribute ('aria-valuetext', text);
    output.textContent = text;
    if (angle > arcStart + 0.5) valuePath.setAttribute ('d', arc (22, arcStart, angle));
    else valuePath.removeAttribute ('d');
    const [x, y] = polar (12, angle);
    pointer.setAttribute ('x2', x.toFixed (2));
    pointer.setAttribute ('y2', y.toFixed (2));
}
