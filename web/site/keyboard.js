// The on-screen keyboard, as the plug-in's: played by the mouse (velocity from how far down the
// key is touched), by several fingers at once (each pointer holds its own key and slides), and by
// the computer keys "awsedftgyhujkolp;" from note 72 up (labelled C4: middle C, note 60, is C3
// as in the plug-in) while it has the focus. Octave
// buttons shift what is shown; notes from MIDI inputs light their keys.
const computerKeys = 'awsedftgyhujkolp;';
const computerKeysBase = 72;
const blackInOctave = [false, true, false, true, false, false, true, false, true, false, true, false];

export function noteName (note) {
    // JUCE's naming: middle C (60) is C3.
    return ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'][note % 12] + (Math.floor (note / 12) - 2);
}

export class Keyboard {
    // play (data): sends a MIDI message [status, note, velocity] from the keyboard (channel 1).
    constructor (element, { play, lowest = 36, onLowestChange = () => {} }) {
        this.element = element;
        this.play = play;
        this.lowest = lowest;
        this.onLowestChange = onLowestChange;
        this.lit = new Set();      // notes sounding from any source
        this.pointers = new Map(); // pointer id -> note
        this.held = new Map();     // computer key -> note

        element.addEventListener ('pointerdown', (e) => this.pointerDown (e));
        element.addEventListener ('pointermove', (e) => this.pointerMove (e));
        for (const type of ['pointerup', 'pointercancel', 'lostpointercapture'])
            element.addEventListener (type, (e) => this.pointerUp (e));
        element.addEventListener ('contextmenu', (e) => e.preventDefault());
        element.addEventListener ('blur', () => this.releaseComputerKeys());
        new ResizeObserver (() => this.layout()).observe (element);
        this.layout();
    }

    // The white keys that fit at 20 px (28 px on a touch screen), from the lowest shown.
    layout () {
        const width = this.element.clientWidth || 684;
        const keyWidth = matchMedia ('(pointer: coarse)').matches || width < 560 ? 28 : 20;
        const whites = Math.max (7, Math.floor (width / keyWidth));
        const w = width / whites;
        this.element.replaceChildren();
        this.keys = new Map();
        let x = 0, note = this.lowest;
        for (let white = 0; note <= 127 && white < whites; ++note) {
            const key = document.createElement ('div');
            const black = blackInOctave[note % 12];
            key.className = `key ${black ? 'black' : 'white'}`;
            key.dataset.note = note;
            if (black) {
                key.style.left = `${x - w * 0.3}px`;
                key.style.width = `${w * 0.6}px`;
            } else {
                key.style.left = `${x}px`;
                key.style.width = `${w}px`;
                x += w;
                ++white;
                if (note % 12 === 0) {
                    const name = document.createElement ('span');
                    name.className = 'name';
                    name.textContent = noteName (note);
                    key.append (name);
                }
            }
            if (this.lit.has (note)) key.classList.add ('on');
            this.element.append (key);
            this.keys.set (note, key);
        }
        this.highest = note - 1;
    }

    shift (octaves) {
        const lowest = Math.min (120, Math.max (0, this.lowest + 12 * octaves));
        if (lowest === this.lowest) return;
        this.lowest = lowest;
        this.layout();
        this.onLowestChange (lowest);
    }

    show (note, on) {
        if (on) this.lit.add (note); else this.lit.delete (note);
        this.keys.get (note)?.classList.toggle ('on', on);
    }

    noteAt (x, y) {
        const target = document.elementFromPoint (x, y);
        const key = target?.closest?.('.key');
        if (!key || !this.element.contains (key)) return null;
        const box = key.getBoundingClientRect();
        const velocity = Math.min (1, Math.max (1 / 127, (y - box.top) / box.height));
        return { note: Number (key.dataset.note), velocity };
    }

    noteOn (note, velocity) {
        this.play ([0x90, note, Math.max (1, Math.min (127, Math.round (velocity * 127)))]);
        this.show (note, true);
    }

    noteOff (note) {
        this.play ([0x80, note, 0]);
        this.show (note, false);
    }

    pointerDown (e) {
        if (e.button !== 0) return;
        e.preventDefault();
        this.element.focus ({ preventScroll: true });
        // The keyboard keeps every pointer it pressed, so a release outside it still ends the note;
        // the key under a pointer is found by its position, so each finger slides over the keys.
        this.element.setPointerCapture?.(e.pointerId);
        const hit = this.noteAt (e.clientX, e.clientY);
        if (!hit) return;
        this.pointers.set (e.pointerId, hit.note);
        this.noteOn (hit.note, hit.velocity);
    }

    pointerMove (e) {
        if (!this.pointers.has (e.pointerId)) return;
        const hit = this.noteAt (e.clientX, e.clientY);
        const current = this.pointers.get (e.pointerId);
        if (hit?.note === current) return;
        if (current !== null) this.noteOff (current);
        this.pointers.set (e.pointerId, hit ? hit.note : null);
        if (hit) this.noteOn (hit.note, hit.velocity);
    }

    pointerUp (e) {
        if (!this.pointers.has (e.pointerId)) return;
        const note = this.pointers.get (e.pointerId);
        this.pointers.delete (e.pointerId);
        if (note !== null) this.noteOff (note);
    }

    // The computer keys, given a keydown or keyup the page routes here. Returns true if used.
    computerKey (e, down) {
        if (e.ctrlKey || e.altKey || e.metaKey) return false;
        const index = computerKeys.indexOf (e.key.toLowerCase());
        if (index < 0) return false;
        const id = e.code || e.key.toLowerCase();
        if (down) {
            if (!e.repeat && !this.held.has (id)) {
                const note = computerKeysBase + index;
                this.held.set (id, note);
                this.noteOn (note, 1);
            }
        } else if (this.held.has (id)) {
            this.noteOff (this.held.get (id));
            this.held.delete (id);
        }
        return true;
    }

    releaseComputerKeys () {
        for (const note of this.held.values()) this.noteOff (note);
        this.held.clear();
    }

    // Every note let go and every key dark (the audio stopped under them).
    releaseAll () {
        this.releaseComputerKeys();
        for (const note of this.pointers.values()) if (note !== null) this.noteOff (note);
        this.pointers.clear();
        for (const note of [...this.lit]) this.show (note, false);
    }
}
