// Injected before the page's scripts: a Web MIDI stand-in with one input, more plugged in by
// window.fakeMidi.plug(), and window.fakeMidi.send (bytes, input) to play into one.
(() => {
    const inputs = new Map();
    const listeners = [];
    const makeInput = (id) => ({ id, name: `Fake keyboard ${id}`, type: 'input', state: 'connected', onmidimessage: null });
    inputs.set ('one', makeInput ('one'));
    const access = {
        inputs, outputs: new Map(), sysexEnabled: false, onstatechange: null,
        addEventListener: (type, listener) => { if (type === 'statechange') listeners.push (listener); },
        removeEventListener: () => {},
    };
    window.fakeMidi = {
        requests: 0,
        send (bytes, id = 'one') {
            const input = inputs.get (id);
            if (!input || typeof input.onmidimessage !== 'function') return false;
            input.onmidimessage ({ data: new Uint8Array (bytes), target: input });
            return true;
        },
        plug (id) {
            const input = makeInput (id);
            inputs.set (id, input);
            const event = { port: input };
            listeners.forEach ((l) => l (event));
            access.onstatechange?.(event);
        },
    };
    navigator.requestMIDIAccess = () => { window.fakeMidi.requests++; return Promise.resolve (access); };
}) ();
