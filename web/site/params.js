// The parameters' arithmetic, as the plug-in's: JUCE's skewed range, the value text, the steps
// of the arrow and page keys. The table itself comes from organ-data.js (exported at build time).
import { parameters, presets } from './organ-data.js';

export { parameters, presets };

export const rowOf = new Map (parameters.map ((p, row) => [p.id, row]));

const f32 = Math.fround;

export function clamp (p, value) {
    return Math.min (p.maximum, Math.max (p.minimum, value));
}

// JUCE's NormalisableRange: a skew s maps the proportion x to x^s.
export function toNormalised (p, value) {
    const proportion = (clamp (p, value) - p.minimum) / (p.maximum - p.minimum);
    return p.skew === 1 ? proportion : Math.pow (proportion, p.skew);
}

export function fromNormalised (p, normalised) {
    let proportion = Math.min (1, Math.max (0, normalised));
    if (p.skew !== 1 && proportion > 0) proportion = Math.exp (Math.log (proportion) / p.skew);
    return p.minimum + (p.maximum - p.minimum) * proportion;
}

export function snap (p, value) {
    const snapped = p.step > 0 ? p.minimum + p.step * Math.floor ((value - p.minimum) / p.step + 0.5) : value;
    return f32 (clamp (p, snapped));
}

// "90 %" (whole percent, truncated as the plug-in does in single precision), "-10.0 dB".
export function format (p, value) {
    if (p.unit === 'percent') return `${Math.trunc (f32 (f32 (value) * 100))} %`;
    return `${(Math.round (value * 10) / 10).toFixed (1)} dB`;
}

// An arrow key's move: whole steps, at least 1 % of the range (0.01 on 0..1, 0.7 dB on Volume);
// Page Up and Down: a tenth of the range.
export function keyStep (p) {
    const onePercent = (p.maximum - p.minimum) * 0.01;
    return p.step * Math.max (1, Math.ceil (onePercent / p.step - 1e-6));
}

export function pageStep (p) {
    return (p.maximum - p.minimum) * 0.1;
}

// The accessible name: "16' drawbar", "Volume".
export function accessibleName (p) {
    return p.drawbar ? `${p.name} drawbar` : p.name;
}

export function defaults () {
    return parameters.map ((p) => p.defaultValue);
}

// The values after a factory preset: the preset's own, the rest as they were.
export function applyPreset (values, index) {
    const next = values.slice();
    for (const [id, value] of presets[index].values) {
        const row = rowOf.get (id);
        if (row !== undefined) next[row] = f32 (value);
    }
    return next;
}
