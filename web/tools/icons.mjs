// Writes the installed app's icons (icon-180.png, icon-192.png, icon-512.png): the editor's knob,
// amber arc and pointer on the panel's darkest grey, drawn here pixel by pixel (4 x 4 samples a
// pixel) and written as PNG with node's zlib, so the build needs no image tools. The knob keeps
// inside the middle 80 %, the part a round or squircle mask never cuts.
// usage: node icons.mjs <site folder>
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

const [siteDir] = process.argv.slice (2);
if (!siteDir) {
    console.error ('usage: node icons.mjs <site folder>');
    process.exit (2);
}

// The theme's colours (src/ui/Theme.h): background, knob, outline, accent, text.
const colours = { background: [12, 12, 14], knob: [26, 26, 30], outline: [52, 52, 59], accent: [232, 178, 76], text: [236, 234, 230] };
const arcFrom = -135, arcTo = 75; // degrees from the top, clockwise: the knob at about 78 %

// The colour at a point of the unit square (0..1), drawn from the back to the front.
function colourAt (x, y) {
    const dx = x - 0.5, dy = y - 0.5;
    const r = Math.hypot (dx, dy);
    const angle = Math.atan2 (dx, -dy) * 180 / Math.PI; // 0 at the top, clockwise
    let colour = colours.background;
    if (r <= 0.27) colour = colours.knob;
    if (Math.abs (r - 0.27) < 0.008) colour = colours.outline;
    if (Math.abs (r - 0.35) < 0.03) colour = angle >= arcFrom && angle <= arcTo ? colours.accent : colours.outline;
    // The pointer: a line from the centre towards arcTo, 0.2 long.
    const a = arcTo * Math.PI / 180, px = Math.sin (a), py = -Math.cos (a);
    const along = dx * px + dy * py, across = Math.abs (dx * py - dy * px);
    if (along >= 0 && along <= 0.2 && across < 0.025) colour = colours.text;
    return colour;
}

function crc32 (bytes) {
    let crc = ~0;
    for (const byte of bytes) {
        crc ^= byte;
        for (let k = 0; k < 8; ++k) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
    }
    return ~crc >>> 0;
}

function chunk (type, data) {
    const out = Buffer.alloc (12 + data.length);
    out.writeUInt32BE (data.length, 0);
    out.write (type, 4, 'latin1');
    data.copy (out, 8);
    out.writeUInt32BE (crc32 (out.subarray (4, 8 + data.length)), 8 + data.length);
    return out;
}

function png (size) {
    const samples = 4;
    const rows = Buffer.alloc (size * (1 + size * 3));
    for (let y = 0; y < size; ++y) {
        const row = y * (1 + size * 3);
        rows[row] = 0; // no filter
        for (let x = 0; x < size; ++x) {
            const sum = [0, 0, 0];
            for (let sy = 0; sy < samples; ++sy)
                for (let sx = 0; sx < samples; ++sx) {
                    const c = colourAt ((x + (sx + 0.5) / samples) / size, (y + (sy + 0.5) / samples) / size);
                    sum[0] += c[0]; sum[1] += c[1]; sum[2] += c[2];
                }
            for (let k = 0; k < 3; ++k) rows[row + 1 + x * 3 + k] = Math.round (sum[k] / (samples * samples));
        }
    }
    const header = Buffer.alloc (13);
    header.writeUInt32BE (size, 0);
    header.writeUInt32BE (size, 4);
    header[8] = 8; // bits per channel
    header[9] = 2; // RGB
    return Buffer.concat ([Buffer.from ([137, 80, 78, 71, 13, 10, 26, 10]), chunk ('IHDR', header),
                           chunk ('IDAT', deflateSync (rows, { level: 9 })), chunk ('IEND', Buffer.alloc (0))]);
}

for (const size of [180, 192, 512]) writeFileSync (join (siteDir, `icon-${size}.png`), png (size));
console.log ('icons: 180, 192 and 512 px');
