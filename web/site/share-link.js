// A registration shared by link: "Copy link" writes the current values into the address's
// fragment (never sent to a server), as "#bar1=0.9&bar2=0&…"; a page opened with one sets the
// values that are sound (a known ID with a number) and keeps the rest, whatever else it holds.
import { parameters, rowOf, snap } from './params.js';

export function linkFor (values, base = location.href) {
    const url = new URL (base);
    url.hash = parameters.map ((p, row) => `${p.id}=${values[row]}`).join ('&');
    return url.href;
}

// The values a fragment sets: [[row, value], ...], each snapped to its parameter.
export function valuesFromFragment (hash) {
    const found = new Map();
    let fields;
    try { fields = new URLSearchParams (hash.replace (/^#/, '')); } catch { return []; }
    for (const [id, text] of fields) {
        const row = rowOf.get (id);
        const value = text.trim() === '' ? NaN : Number (text);
        if (row !== undefined && Number.isFinite (value)) found.set (row, snap (parameters[row], value));
    }
    return [...found];
}
