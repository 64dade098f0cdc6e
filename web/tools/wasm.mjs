// Instantiates one of the organ's standalone modules under node (the build's exporter, the
// benchmark): the same two WASI stubs the worklet gives it.
import { readFileSync } from 'node:fs';

export function instantiate (path) {
    const module = new WebAssembly.Module (readFileSync (path));
    const instance = new WebAssembly.Instance (module, {
        wasi_snapshot_preview1: {
            clock_time_get: () => 52, // ENOSYS: the engine never reads the clock
            proc_exit: (code) => { throw new Error (`wasm exit ${code}`); },
        },
    });
    instance.exports._initialize?.();
    return instance.exports;
}

export function cString (exports, pointer) {
    const bytes = new Uint8Array (exports.memory.buffer, pointer);
    return new TextDecoder().decode (bytes.subarray (0, bytes.indexOf (0)));
}
