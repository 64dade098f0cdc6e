// The player's own presets with the plug-in's rules (PresetLibrary): one file each, kept by file
// name; program numbers 5 to 128 kept in the files, so adding or deleting one never renumbers
// another; two claiming one number: the first in name order keeps it. The files are the bytes the
// plug-in's code writes, read back through the same code every time the library is read.
import { parameters } from './params.js';

export const extension = '.ruvpreset';
export const firstUserProgram = 5, lastProgram = 128;

export class PresetLibrary {
    // files: [{ file: name with extension, bytes: Uint8Array }] as stored.
    constructor (codec, files = []) {
        this.codec = codec;
        this.files = new Map (files.map (({ file, bytes }) => [file, bytes]));
        this.rescan();
    }

    rescan () {
        const entries = [];
        for (const [file, bytes] of this.files) {
            const preset = this.codec.read (bytes);
            if (!preset) continue;
            if (preset.name === '') preset.name = file.slice (0, -extension.length);
            entries.push ({ file, ...preset });
        }
        entries.sort ((a, b) => this.codec.compareNames (a.name, b.name) || (a.file < b.file ? -1 : a.file > b.file ? 1 : 0));
        const taken = new Set();
        for (const entry of entries)
            if (entry.program !== null) {
                if (taken.has (entry.program)) entry.program = null;
                else taken.add (entry.program);
            }
        this.entries = entries;
    }

    find (file) { return this.entries.find ((e) => e.file === file) ?? null; }
    findProgram (program) { return this.entries.find ((e) => e.program === program) ?? null; }

    lowestFreeProgram () {
        for (let program = firstUserProgram; program <= lastProgram; ++program)
            if (!this.findProgram (program)) return program;
        return null;
    }

    // Each returns the file it wrote, or null; each reads the library again.
    saveAsNew (name, values) {
        const file = this.unusedFileFor (name);
        return this.write (file, { name, program: this.lowestFreeProgram(), values });
    }

    save (file, values) {
        const entry = this.find (file);
        return entry ? this.write (file, { ...entry, values }) : null;
    }

    rename (file, newName) {
        const entry = this.find (file);
        if (!entry || newName.trim() === '') return null;
        const renamed = this.unusedFileFor (newName, file);
        this.files.delete (file);
        return this.write (renamed, { ...entry, name: newName });
    }

    setProgram (file, program) {
        const entry = this.find (file);
        if (!entry) return null;
        if (program !== null) {
            const holder = this.findProgram (program);
            if (program < firstUserProgram || program > lastProgram || (holder && holder !== entry)) return null;
        }
        return this.write (file, { ...entry, program });
    }

    remove (file) {
        const removed = this.files.delete (file);
        this.rescan();
        return removed;
    }

    // A file from elsewhere (a picker, a drop). Refused: { refused: why }. Taken: { file } under a
    // name no preset here has, keeping its number only when no preset here has it (nothing saved
    // is renumbered), as the cleaned preset the plug-in would read from it.
    import (fileName, bytes) {
        if (bytes.length > this.codec.maxBytes) return { refused: `larger than a preset can be (${this.codec.maxBytes / 1024} KB)` };
        const preset = this.codec.read (bytes);
        if (!preset) return { refused: 'not a RUV AZOZU preset (or from a later version)' };
        const base = fileName.toLowerCase().endsWith (extension) ? fileName.slice (0, -extension.length) : fileName;
        if (preset.name === '') preset.name = this.codec.fileName (base);
        if (preset.program !== null && this.findProgram (preset.program)) preset.program = null;
        const file = this.write (this.unusedFileFor (base), preset);
        return { file };
    }

    // The file as the plug-in writes it for this preset.
    exportBytes (file) {
        const entry = this.find (file);
        return entry ? this.codec.write (entry) : null;
    }

    // The files as they are kept.
    stored () {
        return [...this.files].map (([file, bytes]) => ({ file, bytes }));
    }

    // A file name for the name that no other file has, letter case aside ("Name (2).ruvpreset").
    unusedFileFor (name, except = null) {
        const base = this.codec.fileName (name);
        const taken = (file) => [...this.files.keys()].some ((other) => other !== except && other.toLowerCase() === file.toLowerCase());
        let file = base + extension;
        for (let n = 2; taken (file); ++n) file = `${base} (${n})${extension}`;
        return file;
    }

    write (file, preset) {
        this.files.set (file, this.codec.write ({ ...preset, values: preset.values.slice (0, parameters.length) }));
        this.rescan();
        return file;
    }
}
