// Which module this browser runs, and its bytes: wasm SIMD where the browser validates a SIMD
// instruction (Chrome 91, Firefox 89, Safari 16.4), the scalar build elsewhere.
const simdProbe = new Uint8Array ([
    0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11,
]);

export function hasWasmSimd () {
    try {
        return typeof WebAssembly === 'object' && WebAssembly.validate (simdProbe);
    } catch {
        return false;
    }
}

export function moduleUrl (flavour = hasWasmSimd() ? 'simd' : 'scalar') {
    return new URL (`organ-${flavour}.wasm`, import.meta.url);
}

export const workletUrl = new URL ('organ-worklet.js', import.meta.url);

export async function fetchModule (flavour) {
    const response = await fetch (moduleUrl (flavour));
    if (!response.ok) throw new Error (`cannot load the organ (${response.status})`);
    return response.arrayBuffer();
}

// The organ's module compiled once per page and flavour, off the audio thread. Every audio context
// (the first start, a restart for another latency, an offline render) instantiates this one
// module, so its worklet compiles nothing and finds the code the browser has optimised already.
const compiled = new Map();

export function compileModule (flavour) {
    if (!compiled.has (flavour)) {
        const module = fetchModule (flavour).then ((bytes) => WebAssembly.compile (bytes));
        module.catch (() => compiled.delete (flavour)); // a failed fetch is tried again next time
        compiled.set (flavour, module);
    }
    return compiled.get (flavour);
}

// The worklet node of the organ in a context whose worklet has the module organ-worklet.js, with
// processorOptions besides the module (organ-worklet.js lists them). A browser that cannot hand
// a compiled module to the audio thread (DataCloneError) gets the bytes to compile there.
export async function createOrganNode (context, flavour, processorOptions) {
    const make = (code) => new AudioWorkletNode (context, 'ruv-organ', {
        numberOfInputs: 0,
        numberOfOutputs: 1,
        outputChannelCount: [2],
        processorOptions: { ...code, ...processorOptions },
    });
    try {
        return make ({ module: await compileModule (flavour) });
    } catch (error) {
        if (error?.name !== 'DataCloneError') throw error;
        return make ({ bytes: await fetchModule (flavour) });
    }
}

// Renders a score offline: events [[frame, status, d1, d2], ...] sorted by frame, the parameter
// values by row, what Program Change recalls ({ table, enabled }, as the page sends it). Resolves
// to { left, right } (Float32Array each) and the kernels' name.
export async function renderScore ({ flavour, rate, frames, events, values = [], programs = null }) {
    const context = new OfflineAudioContext ({ numberOfChannels: 2, length: frames, sampleRate: rate });
    await Promise.all ([context.audioWorklet.addModule (workletUrl), compileModule (flavour)]);
    const node = await createOrganNode (context, flavour, { values, events, programs });
    const ready = new Promise ((resolve) => {
        node.port.onmessage = (e) => { if (e.data.type === 'ready') resolve (e.data); };
    });
    node.connect (context.destination);
    const [buffer, info] = await Promise.all ([context.startRendering(), ready]);
    return { left: buffer.getChannelData (0), right: buffer.getChannelData (1), kernels: info.kernels, ok: info.ok };
}
