// The editor page, wired: the state made once and handed to every part (settings, knobs, presets,
// MIDI learn menu, Web MIDI, audio, meter, links, offline use), and the page's own keys.
import { createState } from './state.js';
import { loadSettings, saveSettings } from './settings.js';
import { buildKnobs, setValue } from './knobs.js';
import { openLearnMenu, showLearn, pressCancelsLearning } from './learn-menu.js';
import { menuKey, closeMenu, isInMenu } from './menu.js';
import { startAudio, resumeAudio, restartAudio, sendMidi, send, queryEngine } from './audio.js';
import { showPeak } from './meter.js';
import { startMidi } from './midi-input.js';
import { Keyboard } from './keyboard.js';
import { wirePresetBox, showPresets, showChangedMark, showRecalled, sendPrograms } from './preset-box.js';
import { PresetCodec, instantiatePresets } from './preset-codec.js';
import { PresetLibrary } from './preset-library.js';
import { loadPresetFiles } from './preset-store.js';
import { fetchModule } from './engine.js';
import { linkFor, valuesFromFragment } from './share-link.js';
import { watchForUpdates } from './offline.js';
import { notice, status } from './notice.js';

const $ = (selector) => document.querySelector (selector);
const state = createState();

const saved = () => saveSettings (state);
const changed = () => { showChangedMark (state); saved(); };

const audioHandlers = {
    peak: (peak) => showPeak (state.meter, peak),
    recalled: (program) => showRecalled (state, program, { saved }),
    stopped: () => { state.keyboard.releaseAll(); send (state, { type: 'release' }); },
};

async function start () {
    const audio = await startAudio (state, audioHandlers);
    if (audio && !document.body.dataset.midi) {
        document.body.dataset.midi = 'asked';
        sendPrograms (state);
        startMidi (state, { changed, learnt: saved });
    }
    return audio;
}

// The preset files are read and written by the plug-in's code in its module, on this thread.
async function loadPresets () {
    try {
        state.codec = new PresetCodec (await instantiatePresets (await fetchModule ('presets')));
        state.library = new PresetLibrary (state.codec, loadPresetFiles());
    } catch (error) {
        notice (`Your presets cannot be read here: ${error.message}`);
        return;
    }
    if ('user' in state.chosen && !state.library.find (state.chosen.user)) state.chosen = { factory: 0 };
    showPresets (state);
    sendPrograms (state);
    document.body.dataset.presets = 'ready';
}

function applyLink () {
    const found = valuesFromFragment (location.hash);
    if (location.hash.length > 1) history.replaceState (null, '', location.pathname + location.search);
    if (found.length === 0) {
        if (location.hash.length > 1) status ('The link held no registration; the organ keeps its settings');
        return;
    }
    for (const [row, value] of found) setValue (state, row, value);
    changed();
    notice (`The registration from the link is set (${found.length} of ${state.values.length} values).`);
}

async function copyLink () {
    const link = linkFor (state.values);
    $('#link').value = link;
    $('#link').hidden = false;
    try {
        await navigator.clipboard.writeText (link);
        status ('Link copied');
    } catch {
        $('#link').select();
        status ('Copy the link shown');
    }
}

function browserNotice () {
    const worklet = !!window.AudioWorkletNode, midi = !!navigator.requestMIDIAccess;
    if (!window.isSecureContext)
        notice ('This page is not served over HTTPS (or from localhost), so the browser keeps audio worklets and MIDI from it.');
    else if (!worklet && !midi)
        notice ('This browser has no AudioWorklet and no Web MIDI, so the organ cannot sound here; the controls still work.');
    else if (!worklet)
        notice ('This browser has no AudioWorklet, so the organ cannot sound here. The controls still work.');
    else if (!midi)
        notice ('This browser has no Web MIDI (Safari has none): play the on-screen keyboard or the computer keys.');
}

// The button that reloads into a new version starts no audio: the organ's module and worklet
// fetched through the old service worker while the new one takes over kept Chromium from
// activating the new one, and the reload never came (3 clicks in 6 on a loaded machine).
const startsAudio = (target) => !(target instanceof Element && target.closest ('#update'));

function wireKeys () {
    // The first click or key anywhere starts the audio (browsers allow it only then), and resumes
    // it after the browser paused it; a key on the keyboard plays once the organ runs.
    document.addEventListener ('pointerdown', (e) => {
        if (!isInMenu (e.target)) closeMenu (state);
        if (!startsAudio (e.target)) return;
        if (!state.audio) start(); else resumeAudio (state);
    }, { capture: true });
    document.addEventListener ('keydown', (e) => {
        if (menuKey (state, e) || $('#ask').open) return;
        if (e.key === 'Escape' && state.learn.learning >= 0) {
            state.learn.cancelLearning(); showLearn (state); saved(); status ('Learning cancelled'); return;
        }
        const onKeyboard = document.activeElement === $('#keyboard') || document.activeElement === document.body;
        if (!e.repeat && (onKeyboard || e.key === 'Enter' || e.key === ' ') && startsAudio (e.target)) {
            if (!state.audio) start(); else resumeAudio (state); // start sets `starting` at once
        }
        if (onKeyboard && state.keyboard.computerKey (e, true)) e.preventDefault();
    });
    document.addEventListener ('keyup', (e) => { state.keyboard.computerKey (e, false); });
}

function main () {
    loadSettings (state);
    buildKnobs (state, {
        changed,
        menu: (row, x, y) => openLearnMenu (state, row, x, y, saved),
        pressed: (row) => pressCancelsLearning (state, row),
    });
    showLearn (state);
    wirePresetBox (state, { saved });
    applyLink();

    state.keyboard = new Keyboard ($('#keyboard'), {
        play: (data) => sendMidi (state, data),
        lowest: state.lowestKey,
        onLowestChange: (lowest) => { state.lowestKey = lowest; saved(); },
    });
    $('#down').addEventListener ('click', () => state.keyboard.shift (-1));
    $('#up').addEventListener ('click', () => state.keyboard.shift (1));
    $('#start').addEventListener ('click', () => start());
    $('#copy-link').addEventListener ('click', () => copyLink());
    const latency = $('#latency');
    latency.value = state.latency;
    latency.addEventListener ('change', () => {
        state.latency = latency.value;
        saved();
        restartAudio (state, audioHandlers);
    });
    wireKeys();
    browserNotice();
    loadPresets();
    watchForUpdates();
}

window.ruvAzozu = {
    queryEngine: () => queryEngine (state),
    start,
    context: () => state.audio?.context ?? null,
    presets: () => state.library?.entries ?? null,
};
main();
