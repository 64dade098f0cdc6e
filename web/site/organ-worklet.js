// The organ inside the audio thread: the standalone module (bytes handed over by the page),
// compiled here synchronously, rendering each 128-frame quantum.
//
// Messages on the port, page -> worklet:
//   { type: 'midi', data: [status, d1, d2] }       plays at the start of the next quantum
//   { type: 'set', row, value }                    a parameter, in its own range
//   { type: 'query', id }                          answered with { type: 'state', id, values, peak }
// worklet -> page: { type: 'peak', peak } about every 20 ms; { type: 'ready', kernels }.
// processorOptions: { bytes, values: [row values], events: [[frame, status, d1, d2], ...] } where
// the events (sorted, absolute frames) make a score that plays by itself (offline renders).
const peakEveryQuanta = 8; // 1024 frames: about 21 ms at 48 kHz

class OrganProcessor extends AudioWorkletProcessor {
    constructor (options) {
        super();
        const { bytes, values = [], events = [] } = options.processorOptions;
        const module = new WebAssembly.Module (bytes);
        const instance = new WebAssembly.Instance (module, {
            wasi_snapshot_preview1: {
                clock_time_get: () => 52, // ENOSYS: the engine never reads the clock
                proc_exit: () => { throw new Error ('organ module exited'); },
            },
        });
        this.organ = instance.exports;
        this.organ._initialize();
        this.ok = this.organ.ruv_create (sampleRate) === 1;
        values.forEach ((value, row) => this.organ.ruv_set (row, value));
        this.events = events;
        this.nextEvent = 0;
        this.live = [];
        this.frame = 0;
        this.peak = 0;
        this.quanta = 0;
        this.port.onmessage = (e) => this.receive (e.data);
        this.port.postMessage ({ type: 'ready', ok: this.ok, kernels: this.readString (this.organ.ruv_kernel_name()) });
    }

    readString (pointer) {
        const bytes = new Uint8Array (this.organ.memory.buffer, pointer);
        let end = 0;
        while (bytes[end] !== 0) ++end;
        return String.fromCharCode (...bytes.subarray (0, end));
    }

    receive (message) {
        switch (message.type) {
        case 'midi': this.live.push (message.data); break;
        case 'set': this.organ.ruv_set (message.row, message.value); break;
        case 'query': {
            const values = [];
            for (let row = 0; row < 14; ++row) values.push (this.organ.ruv_get (row));
            this.port.postMessage ({ type: 'state', id: message.id, values, peak: this.organ.ruv_peak() });
            break;
        }
        default: break;
        }
    }

    process (inputs, outputs) {
        const output = outputs[0];
        if (!this.ok || !output || output.length === 0) return true;
        const frames = output[0].length;
        const organ = this.organ;

        for (const data of this.live) organ.ruv_midi (0, data[0], data[1] ?? 0, data[2] ?? 0);
        this.live.length = 0;
        const end = this.frame + frames;
        const events = this.events;
        for (; this.nextEvent < events.length && events[this.nextEvent][0] < end; ++this.nextEvent) {
            const [frame, status, d1, d2] = events[this.nextEvent];
            organ.ruv_midi (Math.max (0, frame - this.frame), status, d1, d2);
        }

        organ.ruv_process (frames);
        const memory = organ.memory.buffer;
        output[0].set (new Float32Array (memory, organ.ruv_left(), frames));
        if (output.length > 1) output[1].set (new Float32Array (memory, organ.ruv_right(), frames));
        this.frame = end;

        this.peak = Math.max (this.peak, organ.ruv_peak());
        if (++this.quanta >= peakEveryQuanta) {
            this.port.postMessage ({ type: 'peak', peak: this.peak });
            this.peak = 0;
            this.quanta = 0;
        }
        return true;
    }
}

registerProcessor ('ruv-organ', OrganProcessor);
