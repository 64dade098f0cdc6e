// The page's render speed beside the native baseline's, in the same run: eight notes held for
// 10 s, as times real time, rendered by the page through an OfflineAudioContext and its worklet
// (SIMD and scalar modules), then by the native driver with the baseline kernels. Then the release
// tail on wasm, which has no denormal flush: the page's main thread runs the same module block by
// block and prints the time of a block in the 100 ms after the release beside a held one's.
// Prints; asserts nothing about time.
//   node bench.mjs <site folder> <ruv_web_native>
import { execFileSync } from 'node:child_process';
import { serve, launch, openPage } from '../test/harness.mjs';

const [site, native] = process.argv.slice (2);
if (!native) {
    console.error ('usage: node bench.mjs <site folder> <ruv_web_native>');
    process.exit (2);
}
const rate = 48000, seconds = 10, keys = [48, 52, 55, 60, 64, 67, 72, 76];
const server = await serve (site);
const browser = await launch();
try {
    const { page } = await openPage (browser, server.origin);
    const result = await page.evaluate (async ({ rate, seconds, keys }) => {
        const { renderScore, moduleUrl } = await import ('./engine.js');
        const events = keys.map ((key) => [0, 0x90, key, 100]);
        const speeds = {};
        for (const flavour of ['simd', 'scalar']) {
            let best = 0;
            for (let round = 0; round < 3; ++round) {
                const began = performance.now();
                await renderScore ({ flavour, rate, frames: seconds * rate, events });
                best = Math.max (best, seconds / ((performance.now() - began) / 1000));
            }
            speeds[flavour] = best;
        }
        // The tail: microseconds per 128-frame block, held and in the 100 ms after the release.
        const tails = {};
        for (const flavour of ['simd', 'scalar']) {
            const bytes = await (await fetch (moduleUrl (flavour))).arrayBuffer();
            const { instance } = await WebAssembly.instantiate (bytes, { wasi_snapshot_preview1: { clock_time_get: () => 52, proc_exit: () => {} } });
            const organ = instance.exports;
            organ._initialize();
            const blocksIn = (s) => Math.round (s * rate / 128);
            let held = 0, tail = 0, heldBlocks = 0, tailBlocks = 0;
            for (let round = 0; round < 10; ++round) {
                organ.ruv_create (rate);
                keys.forEach ((key) => organ.ruv_midi (0, 0x90, key, 100));
                for (let block = 0; block < blocksIn (1.2); ++block) {
                    if (block === blocksIn (1)) keys.forEach ((key) => organ.ruv_midi (0, 0x80, key, 0));
                    const began = performance.now();
                    organ.ruv_process (128);
                    const took = performance.now() - began;
                    if (block >= blocksIn (0.5) && block < blocksIn (1)) { held += took; ++heldBlocks; }
                    if (block >= blocksIn (1) && block < blocksIn (1.1)) { tail += took; ++tailBlocks; }
                }
            }
            tails[flavour] = { held: 1000 * held / heldBlocks, tail: 1000 * tail / tailBlocks };
        }
        return { speeds, tails };
    }, { rate, seconds, keys });
    const nativeSpeed = JSON.parse (execFileSync (native, ['bench', String (rate)], { encoding: 'utf8' }));

    console.log (`Eight notes held, ${seconds} s at ${rate} Hz, x real time (best of 3):`);
    console.log (`  page, wasm SIMD     ${result.speeds.simd.toFixed (1).padStart (8)}`);
    console.log (`  page, wasm scalar   ${result.speeds.scalar.toFixed (1).padStart (8)}`);
    const blockSeconds = 128 / rate;
    for (const flavour of ['simd', 'scalar'])
        console.log (`  module alone, ${flavour.padEnd (7)}${(blockSeconds / (result.tails[flavour].held * 1e-6)).toFixed (1).padStart (8)}`
                     + '   (the page\'s main thread, block by block: no audio graph)');
    console.log (`  native, baseline    ${nativeSpeed.held.toFixed (1).padStart (8)}   (ruv_web_native, the same face, g++)`);
    console.log ('Release tail on wasm (no denormal flush), microseconds per 128-frame block:');
    for (const flavour of ['simd', 'scalar'])
        console.log (`  ${flavour.padEnd (7)} held ${result.tails[flavour].held.toFixed (1).padStart (6)}`
                     + `   first 100 ms after the release ${result.tails[flavour].tail.toFixed (1).padStart (6)}`);
} finally {
    await browser.close();
    await server.close();
}
