// The organ inside the audio thread: the standalone module, compiled by the page and handed over
// (or its bytes, compiled here synchronously where the browser cannot send a compiled module),
// rendering each quantum. process() makes no objects: the output
// views are made once (the module's memory never grows) and messages wait in a ring of fixed size.
//
// Messages on the port, page -> worklet:
//   { type: 'midi', data: [status, d1, d2] }       plays at the start of the next quantum
//   { type: 'set', row, value }                    a parameter, in its own range
//   { type: 'programs', table, enabled }           what Program Change recalls: 128 programs of one
//                                                  value per row (NaN: left as it is); on or off
//   { type: 'release' }                            every voice silent, the pedals up
//   { type: 'query', id }                          answered with { type: 'state', id, values, peak }
// worklet -> page: { type: 'peak', peak } about every 20 ms; { type: 'ready', kernels };
// { type: 'recalled', program } after a Program Change set program (1..128).
// processorOptions: { module (or bytes), values: [row values], events: [[frame, status, d1, d2], ...],
// programs: { table, enabled } } where the events (sorted, absolute frames) make a score that
// plays by itself (offline renders).
const peakEveryQuanta = 8; // 1024 frames: about 21 ms at 48 kHz
const liveCapacity = 1024; // messages between two quanta; a flood beyond it is dropped

class OrganProcessor extends AudioWorkletProcessor {
    constructor (options) {
        super();
        const { module: compiled, bytes, values = [], events = [], programs = null } = options.processorOptions;
        const module = compiled ?? new WebAssembly.Module (bytes);
        const instance = new WebAssembly.Instance (module, {
            wasi_snapshot_preview1: {
                clock_time_get: () => 52, // ENOSYS: the engine never reads the clock
                proc_exit: () => { throw new Error ('organ module exited'); },
            },
        });
        this.organ = instance.exports;
        this.organ._initialize();
        this.ok = this.organ.ruv_create (sampleRate) === 1;
        this.parameterCount = this.organ.ruv_parameter_count();
        values.forEach ((value, row) => this.organ.ruv_set (row, value));
        this.events = events;
        this.nextEvent = 0;
        this.live = new Uint8Array (liveCapacity * 3);
        this.liveCount = 0;
        this.programs = programs?.table ?? null;
        this.programChange = programs?.enabled === true;
        this.frame = 0;
        this.peak = 0;
        this.quanta = 0;
        this.makeViews (128);
        this.port.onmessage = (e) => this.receive (e.data);
        this.port.postMessage ({ type: 'ready', ok: this.ok, kernels: this.readString (this.organ.ruv_kernel_name()) });
    }

    // Views of the module's output arrays for quanta of this many frames (made again only if the
    // quantum's size changes).
    makeViews (frames) {
        const memory = this.organ.memory.buffer;
        this.viewFrames = frames;
        this.left = this.ok ? new Float32Array (memory, this.organ.ruv_left(), frames) : null;
        this.right = this.ok ? new Float32Array (memory, this.organ.ruv_right(), frames) : null;
    }

    readString (pointer) {
        const bytes = new Uint8Array (this.organ.memory.buffer, pointer);
        let end = 0;
        while (bytes[end] !== 0) ++end;
        return String.fromCharCode (...bytes.subarray (0, end));
    }

    receive (message) {
        switch (message.type) {
        case 'midi':
            if (this.liveCount < liveCapacity) {
                const at = this.liveCount++ * 3, data = message.data;
                this.live[at] = data[0];
                this.live[at + 1] = data[1] ?? 0;
                this.live[at + 2] = data[2] ?? 0;
            }
            break;
        case 'set': this.organ.ruv_set (message.row, message.value); break;
        case 'programs': this.programs = message.table; this.programChange = message.enabled === true; break;
        case 'release': this.liveCount = 0; this.organ.ruv_reset(); break;
        case 'query': {
            const values = [];
            for (let row = 0; row < this.parameterCount; ++row) values.push (this.organ.ruv_get (row));
            this.port.postMessage ({ type: 'state', id: message.id, values, peak: this.organ.ruv_peak() });
            break;
        }
        default: break;
        }
    }

    // Program Change n sets program n + 1 for the whole quantum it arrives in, as the plug-in's
    // block; the page is told so its controls follow.
    recall (number) {
        const count = this.parameterCount;
        const table = this.programs;
        if (!this.programChange || table === null || (number + 1) * count > table.length) return;
        let found = false;
        for (let row = 0, at = number * count; row < count; ++row, ++at)
            if (table[at] === table[at]) { this.organ.ruv_set (row, table[at]); found = true; }
        if (found) this.port.postMessage ({ type: 'recalled', program: number + 1 });
    }

    play (frame, status, d1, d2) {
        if ((status & 0xf0) === 0xc0) this.recall (d1);
        this.organ.ruv_midi (frame, status, d1, d2);
    }

    process (inputs, outputs) {
        const output = outputs[0];
        if (!this.ok || !output || output.length === 0) return true;
        const frames = output[0].length;
        const organ = this.organ;

        const live = this.live;
        for (let i = 0, at = 0; i < this.liveCount; ++i, at += 3) this.play (0, live[at], live[at + 1], live[at + 2]);
        this.liveCount = 0;
        const end = this.frame + frames;
        const events = this.events;
        for (; this.nextEvent < events.length && events[this.nextEvent][0] < end; ++this.nextEvent) {
            const event = events[this.nextEvent];
            this.play (Math.max (0, event[0] - this.frame), event[1], event[2], event[3]);
        }

        organ.ruv_process (frames);
        if (frames !== this.viewFrames) this.makeViews (frames);
        output[0].set (this.left);
        if (output.length > 1) output[1].set (this.right);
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
