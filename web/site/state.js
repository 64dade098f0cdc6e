// The page's one state object, made once by app.js and passed to every module that reads or
// changes it; no module keeps state of its own.
import { parameters, defaults } from './params.js';
import { MidiLearn } from './learn.js';

export function createState () {
    return {
        values: defaults(),          // by row, each in its parameter's range (float32)
        chosen: { factory: 0 },      // the preset the box shows: { factory: index } or { user: file name }
        lowestKey: 36,               // the on-screen keyboard's lowest key shown
        latency: 'interactive',      // the audio context's latency hint: 'interactive' or 'playback'
        programChange: false,        // Program Change recalls presets
        learn: new MidiLearn (parameters.length),
        library: null,               // the user's presets (PresetLibrary), once the codec is loaded
        codec: null,                 // the module's preset face (PresetCodec)
        cells: [],                   // the knobs' elements by row
        keyboard: null,              // the on-screen Keyboard
        audio: null,                 // { context, node, replies, nextQuery } once started
        starting: null,              // the start's promise while it runs
        pending: [],                 // messages for the worklet before it exists
        meter: { shown: 0, shownAt: 0 },
        menuOwner: null,             // the element the open menu gives the focus back to
    };
}
