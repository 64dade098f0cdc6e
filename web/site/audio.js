// The organ's audio: the context and the worklet node, made on the first click or key (browsers
// allow sound only then), the messages to the worklet, and the context's state always shown: when
// the browser suspends or interrupts it (a locked phone, a switched output, a background tab) the
// start button comes back with a plain message, held notes are let go, and the next click or key
// resumes it.
import { compileModule, createOrganNode, workletUrl, hasWasmSimd } from './engine.js';
import { notice, status } from './notice.js';

const startButton = () => document.querySelector ('#start');

function showButton (text, state) {
    const button = startButton();
    button.textContent = text;
    button.dataset.state = state;
    document.body.dataset.audio = state;
}

export function send (state, message) {
    if (state.audio) state.audio.node.port.postMessage (message);
    else if (state.starting) state.pending.push (message);
}

// Before the start only the click or key that starts the organ is kept (it sounds once the organ
// runs); parameters go with the start itself.
export function sendMidi (state, data) {
    if (state.audio || state.starting) send (state, { type: 'midi', data });
}

// handlers: { peak (value), recalled (program), stopped () } for what the worklet and the context
// report. Resolves to the running audio, or null when it cannot run here.
export async function startAudio (state, handlers) {
    if (state.audio) return resumeAudio (state);
    if (state.starting) return state.starting;
    if (!window.AudioWorkletNode || !window.AudioContext) {
        const button = startButton();
        button.textContent = 'No audio here'; // the notice says why
        button.disabled = true;
        return null;
    }
    showButton ('Starting…', 'starting');
    state.starting = (async () => {
        const context = new AudioContext ({ latencyHint: state.latency });
        const flavour = hasWasmSimd() ? 'simd' : 'scalar';
        await Promise.all ([context.audioWorklet.addModule (workletUrl), compileModule (flavour)]);
        const node = await createOrganNode (context, flavour, { values: state.values.slice() });
        const replies = new Map();
        node.port.onmessage = (e) => {
            const message = e.data;
            if (message.type === 'peak') handlers.peak (message.peak);
            else if (message.type === 'recalled') handlers.recalled (message.program);
            else if (message.type === 'state') replies.get (message.id)?.(message);
            else if (message.type === 'ready') document.body.dataset.kernels = message.kernels;
        };
        node.onprocessorerror = () => notice ('The organ stopped with an error in its audio thread; reload the page to start it again.');
        node.connect (context.destination);
        context.addEventListener ('statechange', () => showContextState (state, handlers));
        await context.resume();
        state.audio = { context, node, replies, nextQuery: 0 };
        for (const message of state.pending.splice (0)) node.port.postMessage (message);
        showContextState (state, handlers);
        return state.audio;
    }) ();
    try {
        return await state.starting;
    } catch (error) {
        state.pending.length = 0;
        showButton ('Click to start', '');
        notice (`The organ could not start: ${error.message}`);
        return null;
    } finally {
        state.starting = null;
    }
}

function showContextState (state, handlers) {
    const running = state.audio?.context.state === 'running';
    if (running) {
        showButton ('Running', 'running');
        status ('Audio started');
    } else if (state.audio) {
        handlers.stopped();
        showButton ('Sound paused: click or press a key to resume', 'paused');
        status ('The browser paused the sound; click or press a key to resume it');
    }
}

export async function resumeAudio (state) {
    if (state.audio && state.audio.context.state !== 'running' && state.audio.context.state !== 'closed')
        await state.audio.context.resume().catch (() => {});
    return state.audio;
}

// A new latency hint takes a new context: the running one closes and the organ starts again with
// the same values.
export async function restartAudio (state, handlers) {
    const old = state.audio;
    if (!old) return null;
    state.audio = null;
    handlers.stopped();
    await old.context.close().catch (() => {});
    return startAudio (state, handlers);
}

// The organ's own parameter values and its last block's peak, asked of the worklet (the tests
// compare them with the page's).
export function queryEngine (state) {
    const audio = state.audio;
    if (!audio) return Promise.resolve (null);
    const id = ++audio.nextQuery;
    return new Promise ((resolve) => {
        audio.replies.set (id, ({ values, peak }) => { audio.replies.delete (id); resolve ({ values, peak }); });
        audio.node.port.postMessage ({ type: 'query', id });
    });
}
