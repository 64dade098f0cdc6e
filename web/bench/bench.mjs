// The page's render speed beside the module's and the native baseline's, in the same run: eight
// notes held, as times real time, the median of nine rounds each (after one round not counted,
// which warms the code up):
//   page          the page's OfflineAudioContext and worklet (SIMD and scalar modules);
//   module alone  the same module on the page's main thread, 128-frame blocks in one timed loop;
//   native        the native driver over the same face with the baseline kernels (g++).
// Then the two ratios that say where time goes: module / native (the compiler and wasm) and
// page / module (the worklet, the audio graph), each the median of the rounds' own ratios, so a
// machine whose load changes from round to round moves them less than the speeds. Then the
// release tail on wasm, which has no denormal flush: a block in the 100 ms after the release
// beside a held one's.
// Prints; asserts nothing about time.
//   node bench.mjs [--quick] <site folder> <ruv_web_native>   (--quick: 5 s a round, no tail)
import { execFileSync } from 'node:child_process';
import { serve, launch, openPage } from '../test/harness.mjs';

const quick = process.argv.includes ('--quick');
const [site, native] = process.argv.slice (2).filter ((a) => a !== '--quick');
if (!native) {
    console.error ('usage: node bench.mjs [--quick] <site folder> <ruv_web_native>');
    process.exit (2);
}
const rate = 48000, seconds = quick ? 5 : 10, rounds = 9, keys = [48, 52, 55, 60, 64, 67, 72, 76];
const median = (values) => values.slice().sort ((a, b) => a - b)[values.length >> 1];
const server = await serve (site);
const browser = await launch();
try {
    const { page } = await openPage (browser, server.origin);
    // The rounds take turns (page, module, native for each flavour), so a machine busy with other
    // work slows all three alike.
    await page.evaluate (async ({ keys }) => {
        const { moduleUrl } = await import ('./engine.js');
        const imports = { wasi_snapshot_preview1: { clock_time_get: () => 52, proc_exit: () => {} } };
        window.benchOrgans = {};
        for (const flavour of ['simd', 'scalar']) {
            const { instance } = await WebAssembly.instantiate (await (await fetch (moduleUrl (flavour))).arrayBuffer(), imports);
            instance.exports._initialize();
            window.benchOrgans[flavour] = instance.exports;
        }
        window.benchEvents = keys.map ((key) => [0, 0x90, key, 100]);
    }, { keys });
    const speeds = { simd: { page: [], alone: [] }, scalar: { page: [], alone: [] } };
    const nativeRuns = [];
    for (let round = -1; round < rounds; ++round) {
        const counted = round >= 0;
        for (const flavour of ['simd', 'scalar']) {
            const { pageSpeed, aloneSpeed } = await page.evaluate (async ({ flavour, rate, seconds, keys }) => {
                const { renderScore } = await import ('./engine.js');
                let began = performance.now();
                await renderScore ({ flavour, rate, frames: seconds * rate, events: window.benchEvents });
                const pageSpeed = seconds / ((performance.now() - began) / 1000);
                const organ = window.benchOrgans[flavour];
                organ.ruv_create (rate);
                keys.forEach ((key) => organ.ruv_midi (0, 0x90, key, 100));
                const blocks = Math.round (seconds * rate / 128);
                began = performance.now();
                for (let block = 0; block < blocks; ++block) organ.ruv_process (128);
                return { pageSpeed, aloneSpeed: seconds / ((performance.now() - began) / 1000) };
            }, { flavour, rate, seconds, keys });
            if (counted) {
                speeds[flavour].page.push (pageSpeed);
                speeds[flavour].alone.push (aloneSpeed);
            }
        }
        const held = JSON.parse (execFileSync (native, ['bench', String (rate), String (seconds)], { encoding: 'utf8' })).held;
        if (counted) nativeRuns.push (held);
    }
    const nativeSpeed = median (nativeRuns);
    const result = { speeds, tails: {} };
    if (!quick)
        result.tails = await page.evaluate (async ({ rate, keys }) => {
            // The tail: microseconds per 128-frame block, held and in the 100 ms after the release.
            const tails = {};
            for (const flavour of ['simd', 'scalar']) {
                const organ = window.benchOrgans[flavour];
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
            return tails;
        }, { rate, keys });

    const line = (label, value, note = '') => console.log (`  ${label.padEnd (22)}${value.toFixed (1).padStart (8)}${note}`);
    console.log (`Eight notes held, ${seconds} s at ${rate} Hz, x real time (median of ${rounds}):`);
    for (const flavour of ['simd', 'scalar']) {
        line (`page, wasm ${flavour}`, median (result.speeds[flavour].page));
        line (`module alone, ${flavour}`, median (result.speeds[flavour].alone), '   (the page\'s main thread: no audio graph)');
    }
    line ('native, baseline', nativeSpeed, '   (ruv_web_native, the same face, g++)');
    const ratio = (over, under) => median (over.map ((value, round) => value / under[round])).toFixed (2);
    for (const flavour of ['simd', 'scalar']) {
        const { page: pages, alone } = result.speeds[flavour];
        console.log (`Ratios (${flavour} module, medians of the ${rounds} rounds' ratios): module / native ${ratio (alone, nativeRuns)}, `
                     + `page / module ${ratio (pages, alone)}, page / native ${ratio (pages, nativeRuns)}`);
    }
    if (!quick) {
        console.log ('Release tail on wasm (no denormal flush), microseconds per 128-frame block:');
        for (const flavour of ['simd', 'scalar'])
            console.log (`  ${flavour.padEnd (7)} held ${result.tails[flavour].held.toFixed (1).padStart (6)}`
                         + `   first 100 ms after the release ${result.tails[flavour].tail.toFixed (1).padStart (6)}`);
    }
} finally {
    await browser.close();
    await server.close();
}
