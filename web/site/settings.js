// The settings kept in the browser's storage for the site: the values, the chosen preset, the
// keyboard's octave, the latency hint, Program Change on or off and the MIDI mappings. A damaged
// or missing entry keeps the default, piece by piece.
import { parameters, presets, rowOf, snap } from './params.js';

const storageKey = 'ruv-azozu-web';
const ids = parameters.map ((p) => p.id);

export function loadSettings (state) {
    let saved = null;
    try { saved = JSON.parse (localStorage.getItem (storageKey)); } catch { saved = null; }
    if (!saved || typeof saved !== 'object') return;
    if (saved.values && typeof saved.values === 'object')
        for (const [id, value] of Object.entries (saved.values)) {
            const row = rowOf.get (id);
            if (row !== undefined && Number.isFinite (value)) state.values[row] = snap (parameters[row], value);
        }
    if (Number.isInteger (saved.preset) && saved.preset >= 0 && saved.preset < presets.length) state.chosen = { factory: saved.preset };
    if (typeof saved.userPreset === 'string') state.chosen = { user: saved.userPreset };
    if (Number.isInteger (saved.lowestKey) && saved.lowestKey >= 0 && saved.lowestKey <= 120) state.lowestKey = saved.lowestKey;
    if (saved.latency === 'interactive' || saved.latency === 'playback') state.latency = saved.latency;
    state.programChange = saved.programChange === true;
    state.learn.restore (saved.midiLearn, ids);
}

export function saveSettings (state) {
    const values = Object.fromEntries (ids.map ((id, row) => [id, state.values[row]]));
    const chosen = 'user' in state.chosen ? { userPreset: state.chosen.user } : { preset: state.chosen.factory };
    try {
        localStorage.setItem (storageKey, JSON.stringify ({ values, ...chosen, lowestKey: state.lowestKey, latency: state.latency,
                                                             programChange: state.programChange, midiLearn: state.learn.toJSON (ids) }));
    } catch { /* private mode or full: the page works without */ }
}
