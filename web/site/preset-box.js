// The preset box and its menu, with the plug-in's rules: the four factory presets, then the
// player's own with their program numbers; choosing any entry loads it, the shown one included;
// the box marks a registration changed since its preset was loaded; save as new, save, rename,
// delete and program number for the player's own; export and import of the plug-in's files;
// Program Change on or off. Names are text wherever they are shown.
import { parameters, presets, applyPreset, snap } from './params.js';
import { firstUserProgram, lastProgram } from './preset-library.js';
import { savePresetFiles } from './preset-store.js';
import { setValue } from './knobs.js';
import { send } from './audio.js';
import { openMenu } from './menu.js';
import { askName, askChoice } from './ask.js';
import { exportPresets, importFiles } from './preset-transfer.js';
import { notice, status } from './notice.js';

const box = () => document.querySelector ('#preset');
const changedMark = ' *';

// The values the chosen preset sets, by row (null where it sets none), and its name.
function chosenPreset (state) {
    if ('factory' in state.chosen) {
        const index = state.chosen.factory;
        const values = applyPreset (new Array (parameters.length).fill (null), index);
        return { name: presets[index].name, values };
    }
    return state.library?.find (state.chosen.user) ?? null;
}

function isChanged (state) {
    const preset = chosenPreset (state);
    return !!preset && preset.values.some ((v, row) => v !== null && snap (parameters[row], v) !== state.values[row]);
}

const userLabel = (entry) => (entry.program !== null ? `${entry.program}\u00a0\u00a0${entry.name}` : entry.name);

// Fills the box from the presets and shows the chosen one, marked when the values have moved.
export function showPresets (state) {
    const select = box();
    const options = presets.map ((preset, index) => new Option (preset.name, String (index)));
    const entries = state.library?.entries ?? [];
    if (entries.length > 0) {
        const group = document.createElement ('optgroup');
        group.label = 'Your presets';
        group.append (...entries.map ((entry) => new Option (userLabel (entry), `user:${entry.file}`)));
        options.push (group);
    }
    // A preset of the player's that is gone shows the first factory preset; until the library is
    // read (a moment after the page opens) the box shows nothing.
    if (!chosenPreset (state) && state.library) state.chosen = { factory: 0 };
    const preset = chosenPreset (state);
    const changed = isChanged (state);
    const marked = new Option (preset ? `${preset.name}${changedMark}` : '', 'changed');
    marked.hidden = true;
    select.replaceChildren (...options, marked);
    select.value = changed || !preset ? 'changed' : ('factory' in state.chosen ? String (state.chosen.factory) : `user:${state.chosen.user}`);
}

// Only the mark, after a knob moved (the list stays).
export function showChangedMark (state) {
    const select = box();
    const changed = isChanged (state);
    if (changed === (select.value === 'changed')) return;
    showPresets (state);
}

function loadValues (state, values) {
    values.forEach ((value, row) => { if (value !== null) setValue (state, row, value); });
}

// hooks: { saved () keeps the settings }
export function choosePreset (state, value, hooks) {
    if (value.startsWith ('user:')) {
        const entry = state.library?.find (value.slice (5));
        if (!entry) return;
        state.chosen = { user: entry.file };
        loadValues (state, entry.values);
        status (`Preset ${entry.name}`);
    } else if (value !== 'changed') {
        const index = Number (value);
        state.chosen = { factory: index };
        loadValues (state, applyPreset (state.values, index));
        status (`Preset ${presets[index].name}`);
    }
    showPresets (state);
    hooks.saved();
}

// Files from the picker or a drop; one taken is chosen.
async function importAndShow (state, files, hooks) {
    if (!state.library) return;
    const taken = await importFiles (state.library, files);
    if (taken.length === 0) return;
    libraryChanged (state, hooks);
    if (taken.length === 1) choosePreset (state, `user:${taken[0]}`, hooks);
}

// Program n recalled in the worklet: the page's controls follow, the box shows it.
export function showRecalled (state, program, hooks) {
    if (program >= 1 && program <= presets.length) {
        state.chosen = { factory: program - 1 };
        applyPreset (state.values, program - 1).forEach ((value, row) => setValue (state, row, value, { inOrgan: true }));
    } else {
        const entry = state.library?.findProgram (program);
        if (!entry) return;
        state.chosen = { user: entry.file };
        entry.values.forEach ((value, row) => { if (value !== null) setValue (state, row, value, { inOrgan: true }); });
    }
    showPresets (state);
    hooks.saved();
}

// The programs Program Change recalls, for the worklet: 128 rows of values (NaN where a program
// sets none), factory presets first, then the player's by number.
export function programTable (state) {
    const count = parameters.length;
    const table = new Float32Array (lastProgram * count).fill (NaN);
    presets.forEach ((preset, index) => applyPreset (new Array (count).fill (null), index)
        .forEach ((v, row) => { if (v !== null) table[index * count + row] = snap (parameters[row], v); }));
    for (const entry of state.library?.entries ?? [])
        if (entry.program !== null)
            entry.values.forEach ((v, row) => { if (v !== null) table[(entry.program - 1) * count + row] = snap (parameters[row], v); });
    return table;
}

export function sendPrograms (state) {
    send (state, { type: 'programs', table: programTable (state), enabled: state.programChange });
}

function libraryChanged (state, hooks) {
    if (!savePresetFiles (state.library.stored()))
        notice ('The browser refused to keep the presets (its storage is full or private): export them to keep them.');
    showPresets (state);
    sendPrograms (state);
    hooks.saved();
}

async function programNumber (state, entry, hooks) {
    const choices = [{ value: '', label: 'None' }];
    for (let n = firstUserProgram; n <= lastProgram; ++n) {
        const holder = state.library.findProgram (n);
        if (!holder || holder === entry) choices.push ({ value: String (n), label: String (n) });
    }
    const answer = await askChoice (`Program number of ${entry.name}`, choices, entry.program === null ? '' : String (entry.program));
    if (answer === null) return;
    state.library.setProgram (entry.file, answer === '' ? null : Number (answer));
    libraryChanged (state, hooks);
}

export function openPresetMenu (state, x, y, hooks) {
    const library = state.library;
    const entry = 'user' in state.chosen ? library?.find (state.chosen.user) : null;
    const named = (file) => { if (file) state.chosen = { user: file }; libraryChanged (state, hooks); };
    const items = [
        { label: 'Save as new preset…', enabled: !!library, action: async () => {
            const name = await askName ('Save as new preset');
            if (name !== null) named (library.saveAsNew (name, state.values));
        } },
        { label: 'Save', enabled: !!entry, action: () => named (library.save (entry.file, state.values)) },
        { label: 'Rename…', enabled: !!entry, action: async () => {
            const name = await askName ('Rename preset', entry.name);
            if (name !== null) named (library.rename (entry.file, name));
        } },
        { label: 'Delete', enabled: !!entry, action: () => { library.remove (entry.file); state.chosen = { factory: 0 }; libraryChanged (state, hooks); } },
        { label: 'Program number…', enabled: !!entry, action: () => programNumber (state, entry, hooks) },
        null,
        { label: 'Export preset…', enabled: !!entry, action: () => exportPresets (library, [entry.file]) },
        { label: 'Export all presets…', enabled: (library?.entries.length ?? 0) > 0,
          action: () => exportPresets (library, library.entries.map ((e) => e.file)) },
        { label: 'Import presets…', enabled: !!library, action: () => document.querySelector ('#import').click() },
        null,
        { label: 'Recall presets by Program Change', checked: state.programChange, action: () => {
            state.programChange = !state.programChange;
            sendPrograms (state);
            hooks.saved();
        } },
    ];
    openMenu (state, { label: 'Presets', items, x, y, owner: box() });
}

export function wirePresetBox (state, hooks) {
    const select = box();
    select.addEventListener ('change', () => choosePreset (state, select.value, hooks));
    const menuAt = (element) => { const r = element.getBoundingClientRect(); openPresetMenu (state, r.left, r.bottom, hooks); };
    select.addEventListener ('contextmenu', (e) => { e.preventDefault(); openPresetMenu (state, e.clientX, e.clientY, hooks); });
    select.addEventListener ('keydown', (e) => {
        if (e.key === 'ContextMenu' || (e.key === 'F10' && e.shiftKey)) { e.preventDefault(); menuAt (select); }
    });
    document.querySelector ('#preset-menu').addEventListener ('click', (e) => menuAt (e.currentTarget));
    const picker = document.querySelector ('#import');
    picker.addEventListener ('change', async () => { await importAndShow (state, [...picker.files], hooks); picker.value = ''; });
    document.addEventListener ('dragover', (e) => { if (e.dataTransfer?.types.includes ('Files')) e.preventDefault(); });
    document.addEventListener ('drop', (e) => {
        if (!e.dataTransfer?.files.length) return;
        e.preventDefault();
        importAndShow (state, [...e.dataTransfer.files], hooks);
    });
    showPresets (state);
}

