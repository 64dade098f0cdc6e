// MIDI learn with the plug-in's rules: a mapping answers one controller on one channel (the one
// it was learnt from), a controller belongs to one parameter at most (learning it elsewhere moves
// it), the sustain (64) and sostenuto (66) pedals and the channel-mode messages (120..127) are
// never learnt, and 0..127 spans the parameter's whole range, reversed when inverted.
export function isLearnable (controller) {
    return Number.isInteger (controller) && controller >= 0 && controller < 120 && controller !== 64 && controller !== 66;
}

export function describe (mapping) {
    return `CC ${mapping.controller}, channel ${mapping.channel}`;
}

export class MidiLearn {
    constructor (count) {
        this.mappings = new Array (count).fill (null);
        this.learning = -1;
    }

    startLearning (row) { this.learning = row; }
    cancelLearning () { this.learning = -1; }

    setMapping (row, mapping) {
        if (mapping && (!isLearnable (mapping.controller) || !(mapping.channel >= 1 && mapping.channel <= 16))) return;
        if (mapping)
            this.mappings.forEach ((other, r) => {
                if (r !== row && other && other.channel === mapping.channel && other.controller === mapping.controller)
                    this.mappings[r] = null;
            });
        this.mappings[row] = mapping ? { channel: mapping.channel, controller: mapping.controller, inverted: !!mapping.inverted } : null;
    }

    forget (row) { this.setMapping (row, null); }
    forgetAll () { this.mappings.fill (null); this.learning = -1; }
    hasMappings () { return this.mappings.some ((m) => m !== null); }
    setInverted (row, inverted) {
        const mapping = this.mappings[row];
        if (mapping) this.setMapping (row, { ...mapping, inverted });
    }

    // A controller message: learns from it when learning, and returns the moves it makes as
    // [row, normalised value] pairs. Anything else returns no move.
    process (data) {
        if (data.length !== 3 || (data[0] & 0xf0) !== 0xb0 || !isLearnable (data[1])) return [];
        const channel = (data[0] & 0x0f) + 1;
        const controller = data[1];
        if (this.learning >= 0) {
            this.setMapping (this.learning, { channel, controller, inverted: false });
            this.learning = -1;
        }
        const moves = [];
        this.mappings.forEach ((m, row) => {
            if (m && m.channel === channel && m.controller === controller) {
                const position = Math.fround ((data[2] & 0x7f) / 127);
                moves.push ([row, m.inverted ? 1 - position : position]);
            }
        });
        return moves;
    }

    // Saved form: { parameter ID: mapping }. A restore keeps what is sound, piece by piece.
    toJSON (ids) {
        const saved = {};
        this.mappings.forEach ((m, row) => { if (m) saved[ids[row]] = m; });
        return saved;
    }

    restore (saved, ids) {
        this.mappings.fill (null);
        if (!saved || typeof saved !== 'object') return;
        for (const [id, m] of Object.entries (saved)) {
            const row = ids.indexOf (id);
            if (row >= 0 && m && typeof m === 'object' && Number.isInteger (m.channel) && Number.isInteger (m.controller)
                && !this.mappings.some ((o) => o && o.channel === m.channel && o.controller === m.controller))
                this.setMapping (row, { channel: m.channel, controller: m.controller, inverted: m.inverted === true });
        }
    }
}
