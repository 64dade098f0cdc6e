// The player's own presets in Debian's Chromium, headless, with the plug-in's rules and files:
// one case per run, named on the command line (ctest runs each; see Tests.cmake).
//   node presets.test.mjs <case> <site folder> <ruv_web_native> <docs folder>
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runCase, openPage, check, startAudio, engine, valueText } from './harness.mjs';

const [name, site, native] = process.argv.slice (2);
const here = dirname (fileURLToPath (import.meta.url));
const fakeMidi = readFileSync (join (here, 'fake-midi.js'), 'utf8');
const { parameters, presets, format, applyPreset, defaults } = await import (join (site, 'params.js'));
const row = (id) => parameters.findIndex ((p) => p.id === id);
const markup = '<img src=x onerror=alert(1)>';

const presetsReady = (page) => page.waitForFunction (() => document.body.dataset.presets === 'ready');
const shown = (page) => page.$eval ('#preset', (s) => s.selectedOptions[0]?.text);
const listed = (page) => page.$$eval ('#preset option:not([hidden])', (options) => options.map ((o) => o.text));
const entries = (page) => page.evaluate (() => window.ruvAzozu.presets());
const numbered = (program, text) => `${program}\u00a0\u00a0${text}`;

async function menuItem (page, label) {
    await page.click ('#preset-menu');
    await page.getByRole (/^Recall/.test (label) ? 'menuitemcheckbox' : 'menuitem', { name: label, exact: true }).click();
}

async function saveAsNew (page, text) {
    await menuItem (page, 'Save as new preset…');
    await page.fill ('#ask-name', text);
    await page.press ('#ask-name', 'Enter');
    await page.waitForFunction ((text) => [...document.querySelectorAll ('#preset option:not([hidden])')].some ((o) => o.text.endsWith (text)),
                                text, { timeout: 3000 }).catch (() => {});
}

async function setByKey (page, id, key) {
    await page.focus (`#param-${id}`);
    await page.keyboard.press (key);
}

async function exported (page, label) {
    const [download] = await Promise.all ([page.waitForEvent ('download'), menuItem (page, label)]);
    return { name: download.suggestedFilename(), bytes: readFileSync (await download.path()) };
}

// What the plug-in's own folder code reads from these bytes (null: not a preset). Where that code
// crashes (JUCE's JSON parser on text nested 60,000 deep overflows the stack) the page must refuse
// the file: the line printed says so.
function pluginReads (fileName, bytes) {
    const folder = mkdtempSync (join (tmpdir(), 'ruv-presets-'));
    writeFileSync (join (folder, fileName), bytes);
    try {
        return JSON.parse (execFileSync (native, ['preset-read', join (folder, fileName)], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }));
    } catch (error) {
        console.log (`the plug-in's preset reader crashed on ${fileName} (${error.signal ?? error.status}); the page must refuse it`);
        return null;
    }
}

// Values from the plug-in's reader (nine digits) and from the page (float32) agree exactly.
const sameValues = (a, b) => a.length === b.length && a.every ((v, r) => (v === null ? b[r] === null : b[r] !== null && Math.fround (v) === b[r]));

const cases = {};

// The box's rules, the menu's save, rename-free numbering, names as text, a reload, Program Change
// from a faked MIDI input and a delete, in one page.
cases.user_presets_box_and_program_change = async ({ browser, origin }) => {
    const { page, problems } = await openPage (browser, origin, { init: fakeMidi });
    const dialogs = [];
    page.on ('dialog', (d) => { dialogs.push (d.message()); d.dismiss(); });
    await presetsReady (page);
    await startAudio (page);
    await page.waitForFunction (() => document.body.dataset.midi === 'open');

    // At first the defaults play, which are not the first preset's values: the box marks it, and
    // choosing it loads it. Then moved, it is marked again, and choosing it again loads it.
    const [id, value] = presets[0].values[0];
    check (applyPreset (defaults(), 0).some ((v, r) => v !== Math.fround (defaults()[r])), 'the defaults are the first preset: a weak check');
    check ((await shown (page)) === `${presets[0].name} *`, `the box shows "${await shown (page)}" at first`);
    await page.selectOption ('#preset', '0');
    check ((await shown (page)) === presets[0].name, `choosing the shown preset at first leaves "${await shown (page)}"`);
    await setByKey (page, id, value > 0 ? 'Home' : 'End');
    check ((await shown (page)) === `${presets[0].name} *`, `a moved control leaves the box at "${await shown (page)}"`);
    await page.selectOption ('#preset', '0');
    check ((await shown (page)) === presets[0].name && (await valueText (page, id)) === format (parameters[row (id)], value),
           `choosing the shown preset did not load it again (${id}: ${await valueText (page, id)})`);

    // Save as new: the lowest free numbers from 5, shown with them; a name with markup is text.
    await setByKey (page, 'bar2', 'End');
    await saveAsNew (page, 'Slow Ballad');
    check ((await shown (page)) === numbered (5, 'Slow Ballad'), `after saving the box shows "${await shown (page)}"`);
    await setByKey (page, 'bar2', 'Home');
    await saveAsNew (page, markup);
    check ((await shown (page)) === numbered (6, markup), `the markup name shows as "${await shown (page)}"`);
    check ((await page.locator ('img').count()) === 0 && dialogs.length === 0, 'a preset\'s name ran as markup');

    // Kept across a reload with numbers and values.
    await page.reload();
    await presetsReady (page);
    const names = await listed (page);
    check (names.includes (numbered (5, 'Slow Ballad')) && names.includes (numbered (6, markup)), `after a reload the box lists ${names}`);
    check ((await shown (page)) === numbered (6, markup), `after a reload the box shows ${await shown (page)}`);
    await page.selectOption ('#preset', { label: numbered (5, 'Slow Ballad') });
    check ((await valueText (page, 'bar2')) === '100 %', 'the saved preset lost its values across a reload');

    // Program Change, switched on from the menu: program 6 is recalled, the controls follow; a
    // number without a preset does nothing; switched off, nothing.
    await startAudio (page);
    await page.waitForFunction (() => document.body.dataset.midi === 'open');
    const send = (bytes) => page.evaluate ((bytes) => window.fakeMidi.send (bytes), bytes);
    await send ([0xc0, 5]);
    check ((await valueText (page, 'bar2')) === '100 %', 'Program Change recalled while off');
    await menuItem (page, 'Recall presets by Program Change');
    const steps = [ // program change, bar2 shown after, box after
        [[0xc3, 5], '0 %', numbered (6, markup)], [[0xc0, 60], '0 %', numbered (6, markup)],
        [[0xc0, 4], '100 %', numbered (5, 'Slow Ballad')],
        // The first factory preset, over bar2 at 100 %: its own bar2, or 100 % if it sets none.
        [[0xc0, 0], format (parameters[row ('bar2')], applyPreset (parameters.map (() => 1), 0)[row ('bar2')]), presets[0].name],
    ];
    for (const [bytes, bar2, box] of steps) {
        await send (bytes);
        await page.waitForFunction (({ text, box }) => document.querySelector ('#param-bar2').getAttribute ('aria-valuetext') === text
                                    && document.querySelector ('#preset').selectedOptions[0]?.text === box, { text: bar2, box }, { timeout: 3000 })
            .catch (() => {});
        check ((await valueText (page, 'bar2')) === bar2 && (await shown (page)) === box,
               `after ${bytes}: bar2 ${await valueText (page, 'bar2')}, box "${await shown (page)}"; expected ${bar2}, "${box}"`);
        const values = (await engine (page)).values;
        const pageValues = await page.$$eval ('.cell input', (inputs) => inputs.map ((i) => Number (i.value)));
        check (values.every ((v, r) => v === Math.fround (pageValues[r])), `after ${bytes} the organ has ${values}, the page ${pageValues}`);
    }

    // Kept with the settings: after a reload the switch is on and the next Program Change recalls.
    await page.reload();
    await presetsReady (page);
    await page.click ('#preset-menu');
    check ((await page.getByRole ('menuitemcheckbox', { name: 'Recall presets by Program Change' }).getAttribute ('aria-checked')) === 'true',
           'Program Change was switched off by a reload');
    await page.keyboard.press ('Escape');
    await startAudio (page);
    await page.waitForFunction (() => document.body.dataset.midi === 'open');
    await send ([0xc0, 4]);
    await page.waitForFunction (() => document.querySelector ('#param-bar2').getAttribute ('aria-valuetext') === '100 %', null, { timeout: 3000 })
        .catch (() => {});
    check ((await shown (page)) === numbered (5, 'Slow Ballad'), `after a reload Program Change 4 shows "${await shown (page)}"`);

    // Delete: the other keeps its number, the next new preset takes the lowest free one.
    await page.selectOption ('#preset', { label: numbered (6, markup) });
    await menuItem (page, 'Delete');
    await saveAsNew (page, 'Third');
    const after = await listed (page);
    check (after.includes (numbered (5, 'Slow Ballad')) && after.includes (numbered (6, 'Third')) && !after.some ((t) => t.includes (markup)),
           `after a delete and a save the box lists ${after}`);

    // Program number (only free numbers offered) and rename (the number stays).
    await page.selectOption ('#preset', { label: numbered (5, 'Slow Ballad') });
    await menuItem (page, 'Program number…');
    const offered = await page.$$eval ('#ask-choice option', (options) => options.map ((o) => o.value));
    check (offered.includes ('5') && !offered.includes ('6') && offered.includes ('') && offered.length === 128 - 4 - 1 + 1,
           `the number dialog offers ${offered.length} numbers: ${offered.slice (0, 5)}…`);
    await page.selectOption ('#ask-choice', '9');
    await page.press ('#ask-choice', 'Enter');
    await menuItem (page, 'Rename…');
    await page.fill ('#ask-name', 'Slower');
    await page.press ('#ask-name', 'Enter');
    await page.waitForFunction ((text) => document.querySelector ('#preset').selectedOptions[0]?.text === text, numbered (9, 'Slower'), { timeout: 3000 })
        .catch (() => {});
    check ((await shown (page)) === numbered (9, 'Slower'), `after a new number and a rename the box shows "${await shown (page)}"`);
    check (problems.length === 0, problems.join ('\n'));
};

// Files both ways with the plug-in's own code (PresetLibrary in the native build): its file
// imports with its values and number, and exports as the same bytes; the page's file reads in the
// plug-in's code with the page's values; export then import in a fresh browser gives the same
// bytes. Hostile files are refused or cleaned as the plug-in's reader does, with a notice that
// names the file, and the stored presets stay as they were.
cases.preset_files_with_the_plugin = async ({ browser, origin }) => {
    const { page, problems } = await openPage (browser, origin);
    const dialogs = [];
    page.on ('dialog', (d) => { dialogs.push (d.message()); d.dismiss(); });
    await presetsReady (page);

    const folder = mkdtempSync (join (tmpdir(), 'ruv-plugin-'));
    const pluginFile = execFileSync (native, ['preset-save', folder, 'Plug-in Stop', `${row ('bar1')}=0.25`, `${row ('bar5')}=0.8`,
                                              `${row ('volume')}=-3.5`], { encoding: 'utf8' }).trim();
    await page.setInputFiles ('#import', pluginFile);
    await page.waitForFunction (() => window.ruvAzozu.presets()?.length === 1);
    check ((await shown (page)) === numbered (5, 'Plug-in Stop'), `the plug-in's file shows as "${await shown (page)}"`);
    for (const [id, text] of [['bar1', '25 %'], ['bar5', '80 %'], ['volume', '-3.5 dB']])
        check ((await valueText (page, id)) === text, `the plug-in's file set ${id} to ${await valueText (page, id)}`);
    const fromPlugin = await exported (page, 'Export preset…');
    check (fromPlugin.name === 'Plug-in Stop.ruvpreset', `exported as ${fromPlugin.name}`);
    check (fromPlugin.bytes.equals (readFileSync (pluginFile)), `the page's export differs from the plug-in's file:\n${fromPlugin.bytes}\n${readFileSync (pluginFile)}`);

    await setByKey (page, 'drive', 'End');
    await setByKey (page, 'volume', 'PageDown');
    await saveAsNew (page, 'Page Made');
    const pageMade = await exported (page, 'Export preset…');
    const read = pluginReads (pageMade.name, pageMade.bytes);
    const shownValues = (await entries (page)).find ((e) => e.name === 'Page Made');
    check (read && read.name === 'Page Made' && read.program === 6 && sameValues (read.values, shownValues.values),
           `the plug-in reads the page's file as ${JSON.stringify (read)}; the page has ${JSON.stringify (shownValues)}`);
    const values = (await engine (page))?.values ?? await page.$$eval ('.cell input', (inputs) => inputs.map ((i) => Math.fround (Number (i.value))));
    check (sameValues (read.values, values.map (Math.fround)), `the page's file holds ${read.values}, the controls ${values}`);

    // Export all: one file per preset.
    const all = [];
    page.on ('download', (d) => all.push (d.suggestedFilename()));
    await menuItem (page, 'Export all presets…');
    await page.waitForFunction (() => true);
    for (let i = 0; i < 20 && all.length < 2; ++i) await new Promise ((r) => setTimeout (r, 100));
    check (JSON.stringify (all.sort()) === JSON.stringify (['Page Made.ruvpreset', 'Plug-in Stop.ruvpreset']), `export all gave ${all}`);

    // Hostile files, each judged by the plug-in's own reader.
    const stored = await page.evaluate (() => localStorage.getItem ('ruv-azozu-web-presets'));
    const preset = (fields) => JSON.stringify ({ format: 'RUV AZOZU preset', version: 1, ...fields });
    const hostile = [ // file name, bytes
        ['not-json.ruvpreset', 'hello {'],
        ['nested.ruvpreset', `{"format":"RUV AZOZU preset","version":1,"values":${'['.repeat (60000)}`],
        ['nested-object.ruvpreset', `{"format":"RUV AZOZU preset","version":1,"values":{"bar1":0.5,"x":${'{"a":'.repeat (900)}1${'}'.repeat (900)}}}`],
        ['later.ruvpreset', preset ({ version: 2, values: { bar1: 0.5 } })],
        ['too-large.ruvpreset', preset ({ name: 'Large', values: { bar1: 0.5 } }) + ' '.repeat (70000)],
        ['infinite.ruvpreset', '{"format":"RUV AZOZU preset","version":1,"name":"Infinite","values":{"bar1":1e999,"bar2":0.5,"volume":-1e999}}'],
        ['wrong-types.ruvpreset', preset ({ name: 7, program: '9', values: { bar1: '0.5', bar3: true, bar4: 0.3, bar5: [1], volume: 99 } })],
        [`${markup}.ruvpreset`, preset ({ name: markup, program: 5, values: { bar6: 0.6 } })],
    ];
    for (const [file, text] of hostile) {
        const before = (await entries (page)).length;
        await page.evaluate (() => { document.querySelector ('#notice').textContent = ''; });
        // Dropped on the page, as a player would.
        await page.evaluate (({ file, text }) => {
            const transfer = new DataTransfer();
            transfer.items.add (new File ([text], file));
            document.querySelector ('#controls').dispatchEvent (new DragEvent ('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        }, { file, text });
        const expected = pluginReads (file.replaceAll ('/', '_'), Buffer.from (text));
        if (expected === null) {
            await page.waitForFunction ((file) => document.querySelector ('#notice').textContent.includes (`“${file}” was not imported`), file, { timeout: 3000 })
                .catch (() => {});
            const notice = await page.textContent ('#notice');
            check (notice.includes (`“${file}” was not imported`), `${file}: refused by the plug-in, but the page says "${notice}"`);
            check ((await entries (page)).length === before, `${file}: refused by the plug-in, taken by the page`);
        } else {
            await page.waitForFunction ((n) => window.ruvAzozu.presets().length === n, before + 1, { timeout: 3000 }).catch (() => {});
            const now = await entries (page);
            check (now.length === before + 1, `${file}: the plug-in reads it, the page did not take it`);
            const taken = now.find ((e) => !JSON.parse (stored).some ((s) => s.file === e.file) && e.file.startsWith (file.slice (0, 4).replace (/[<>]/g, '_')));
            check (taken && sameValues (expected.values, taken.values), `${file}: the plug-in reads ${JSON.stringify (expected)}, the page ${JSON.stringify (taken)}`);
            const name = expected.name === '' ? file.replace (/\.ruvpreset$/, '') : expected.name;
            check (taken.name === name, `${file}: named "${taken.name}" in the page, "${name}" by the plug-in`);
            check (taken.program === null, `${file}: took program ${taken.program}, which a saved preset holds`);
        }
    }
    const kept = JSON.parse (await page.evaluate (() => localStorage.getItem ('ruv-azozu-web-presets')));
    for (const saved of JSON.parse (stored))
        check (kept.some ((k) => k.file === saved.file && k.text === saved.text), `${saved.file} changed while hostile files were imported`);
    check ((await listed (page)).some ((t) => t === markup), `the markup name is not listed as text: ${await listed (page)}`);
    check ((await page.locator ('img').count()) === 0 && dialogs.length === 0, 'an imported name ran as markup');
    check (problems.length === 0, problems.join ('\n'));

    // Export, then import into a fresh browser's page: the same bytes out again.
    const fresh = await openPage (browser, origin);
    await presetsReady (fresh.page);
    const exportedFile = join (folder, 'again', pageMade.name);
    execFileSync ('mkdir', ['-p', dirname (exportedFile)]);
    writeFileSync (exportedFile, pageMade.bytes);
    await fresh.page.setInputFiles ('#import', exportedFile);
    await fresh.page.waitForFunction (() => window.ruvAzozu.presets()?.length === 1);
    const again = await exported (fresh.page, 'Export preset…');
    check (again.bytes.equals (pageMade.bytes), `exported, imported and exported again:\n${again.bytes}\nagainst\n${pageMade.bytes}`);
    check (fresh.problems.length === 0, fresh.problems.join ('\n'));
};

// Program Change takes effect from the quantum it arrives in: rendered offline through the
// worklet, a program change on frame 1000 (quantum 896..1023) leaves every frame before 896 as
// without it and changes that quantum. Control: switched off, it changes nothing.
cases.program_change_in_its_quantum = async ({ browser, origin }) => {
    const { page, problems } = await openPage (browser, origin);
    const count = parameters.length;
    const result = await page.evaluate (async ({ count }) => {
        const { renderScore } = await import ('./engine.js');
        const table = new Float32Array (128 * count).fill (NaN);
        for (let row = 0; row < 9; ++row) table[4 * count + row] = row === 0 ? 1 : 0; // program 5: the 16' alone
        const events = [[0, 0x90, 60, 100]];
        const render = (enabled, withChange) => renderScore ({ flavour: 'simd', rate: 48000, frames: 4096,
            events: withChange ? [...events, [1000, 0xc0, 4, 0]] : events, programs: { table, enabled } });
        const [plain, changed, off] = [await render (true, false), await render (true, true), await render (false, true)];
        const first = (a, b) => { for (let i = 0; i < a.left.length; ++i) if (a.left[i] !== b.left[i] || a.right[i] !== b.right[i]) return i; return -1; };
        return { changedAt: first (plain, changed), offAt: first (plain, off) };
    }, { count });
    check (result.changedAt >= 896 && result.changedAt < 1024, `the program change shows first at frame ${result.changedAt}`);
    check (result.offAt === -1, `switched off, Program Change changed frame ${result.offAt}`);
    check (problems.length === 0, problems.join ('\n'));
};

await runCase (cases, name, site);
