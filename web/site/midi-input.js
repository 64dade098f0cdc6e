// Web MIDI in: every input, those plugged in later too. Notes and pedals go to the organ; learnt
// controllers move their knobs (the organ hears the move, then the message); Program Change is
// the worklet's to recall, in the quantum it arrives in.
import { parameters, fromNormalised } from './params.js';
import { sendMidi } from './audio.js';
import { setValue } from './knobs.js';
import { showLearn } from './learn-menu.js';
import { notice, status } from './notice.js';

// hooks: { changed () after knobs moved, learnt () after a mapping was learnt }
export function midiIn (state, data, hooks) {
    const kind = data[0] & 0xf0;
    if (data[0] >= 0xf0 || data.length < 2) return; // clock, sysex and the like: nothing to play
    const wasLearning = state.learn.learning >= 0;
    const moves = state.learn.process (data);
    for (const [row, normalised] of moves) setValue (state, row, fromNormalised (parameters[row], normalised), { exact: true });
    if (moves.length > 0) hooks.changed();
    if (wasLearning && state.learn.learning === -1) {
        showLearn (state);
        hooks.learnt();
        status ('MIDI controller learnt');
    }
    sendMidi (state, Array.from (data));
    if (kind === 0x90 || kind === 0x80) state.keyboard.show (data[1], kind === 0x90 && data[2] > 0);
}

export async function startMidi (state, hooks) {
    if (!navigator.requestMIDIAccess) return; // the page's notice says so
    try {
        const access = await navigator.requestMIDIAccess ({ sysex: false });
        const attach = () => {
            for (const input of access.inputs.values())
                if (input.onmidimessage === null || input.onmidimessage === undefined)
                    input.onmidimessage = (e) => midiIn (state, e.data, hooks);
        };
        attach();
        access.addEventListener ('statechange', attach);
        document.body.dataset.midi = 'open';
    } catch {
        notice ('MIDI inputs are not available (permission refused): the on-screen keyboard still plays.');
    }
}
