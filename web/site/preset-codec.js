// The plug-in's preset file code (PresetFile, compiled to organ-presets.wasm) on the page's main
// thread: one parser decides what a preset file is, in the page as in the plug-in, and the page
// writes the bytes the plug-in writes.
import { parameters } from './params.js';

// The module's WASI imports: no clock, an empty environment (the C++ streams' locale asks).
export async function instantiatePresets (bytes) {
    let memory = null;
    const zeros = (...pointers) => { const view = new DataView (memory.buffer); for (const p of pointers) view.setUint32 (p, 0, true); return 0; };
    const { instance } = await WebAssembly.instantiate (bytes, {
        wasi_snapshot_preview1: {
            clock_time_get: () => 52, // ENOSYS
            proc_exit: (code) => { throw new Error (`preset module exited (${code})`); },
            environ_sizes_get: (count, size) => zeros (count, size),
            environ_get: () => 0,
        },
    });
    memory = instance.exports.memory;
    instance.exports._initialize();
    return instance.exports;
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

export class PresetCodec {
    // organ: the exports of the instantiated preset module.
    constructor (organ) {
        this.organ = organ;
        this.maxBytes = organ.ruv_preset_max_bytes();
    }

    bytes (pointer, length) {
        return new Uint8Array (this.organ.memory.buffer, pointer, length);
    }

    cString (pointer) {
        const all = new Uint8Array (this.organ.memory.buffer, pointer);
        return decoder.decode (all.subarray (0, all.indexOf (0)));
    }

    // Copies bytes (or text, as UTF-8) into the module's buffer at an offset; returns the length.
    put (data, offset = 0) {
        const bytes = typeof data === 'string' ? encoder.encode (data) : data;
        const length = Math.min (bytes.length, this.maxBytes - offset);
        this.bytes (this.organ.ruv_preset_buffer() + offset, length).set (bytes.subarray (0, length));
        return length;
    }

    // A file's bytes as a preset: { name, program (5..128 or null), values (by row, null where the
    // file sets none) }, cleaned as the plug-in cleans it; null for anything that is no preset,
    // files larger than the plug-in reads included.
    read (bytes) {
        if (bytes.length > this.maxBytes || this.organ.ruv_preset_read (this.put (bytes)) !== 1) return null;
        return this.current();
    }

    current () {
        const organ = this.organ;
        return {
            name: this.cString (organ.ruv_preset_name()),
            program: organ.ruv_preset_program() || null,
            values: parameters.map ((p, row) => (organ.ruv_preset_has_value (row) ? organ.ruv_preset_value (row) : null)),
        };
    }

    // A preset's file, byte for byte as the plug-in writes it.
    write ({ name, program, values }) {
        const organ = this.organ;
        organ.ruv_preset_begin (this.put (name));
        organ.ruv_preset_set_program (program ?? 0);
        values.forEach ((value, row) => { if (value !== null && value !== undefined) organ.ruv_preset_set_value (row, value); });
        const pointer = organ.ruv_preset_text();
        return this.bytes (pointer, organ.ruv_preset_text_length()).slice();
    }

    // The plug-in's file name for a preset's name (without the extension).
    fileName (name) {
        return this.cString (this.organ.ruv_preset_file_name (this.put (name)));
    }

    // The plug-in's order of two preset names.
    compareNames (a, b) {
        const first = this.put (a);
        const second = this.put (b, first);
        return this.organ.ruv_preset_compare_names (first, second);
    }
}
