// The page as an app in Debian's Chromium, headless: links that carry a registration, offline use
// through the service worker and a new version's cache, the audio's state, the accessibility
// audit. One case per run, named on the command line (ctest runs each; see Tests.cmake).
//   node pwa.test.mjs <case> <site folder> <ruv_web_native> <docs folder>
import { readFileSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { createRequire } from 'node:module';
import { runCase, openPage, check, startAudio, settledPeak, valueText, serve } from './harness.mjs';

const [name, site] = process.argv.slice (2);
const { parameters, format } = await import (join (site, 'params.js'));
const row = (id) => parameters.findIndex ((p) => p.id === id);
const defaultText = (id) => format (parameters[row (id)], parameters[row (id)].defaultValue);

const cases = {};

// "Copy link" puts every value in the fragment; a page opened with it has them and says so. A
// link with missing, extra or garbage fields sets what is sound and keeps the rest.
cases.share_link = async ({ browser, origin }) => {
    const { page, problems } = await openPage (browser, origin);
    for (const [id, key] of [['bar2', 'End'], ['drive', 'Home'], ['volume', 'PageDown']]) {
        await page.focus (`#param-${id}`);
        await page.keyboard.press (key);
    }
    const moved = await page.$$eval ('.cell input', (inputs) => inputs.map ((i) => i.getAttribute ('aria-valuetext')));
    await page.click ('#copy-link');
    const link = await page.inputValue ('#link');
    check (new URL (link).hash.length > 1 && new URL (link).origin === origin, `the link is ${link}`);

    const opened = await openPage (browser, origin, { path: new URL (link).pathname + new URL (link).hash });
    const got = await opened.page.$$eval ('.cell input', (inputs) => inputs.map ((i) => i.getAttribute ('aria-valuetext')));
    check (JSON.stringify (got) === JSON.stringify (moved), `the link set ${got}, expected ${moved}`);
    check (/from the link/.test (await opened.page.textContent ('#notice')), 'the page does not say the link set the values');

    const garbage = '#bar2=0.5&bar1=abc&bar3=&nosuch=1&volume=1e9&perc=NaN&drive=-Infinity&&=&%ZZ';
    const odd = await openPage (browser, origin, { path: `/index.html${garbage}` });
    const expected = { bar2: '50 %', bar1: defaultText ('bar1'), bar3: defaultText ('bar3'), volume: '6.0 dB',
                       perc: defaultText ('perc'), drive: defaultText ('drive') };
    for (const [id, text] of Object.entries (expected))
        check ((await valueText (odd.page, id)) === text, `a garbage link left ${id} at ${await valueText (odd.page, id)}, expected ${text}`);
    for (const p of [problems, opened.problems, odd.problems]) check (p.length === 0, p.join ('\n'));
};

// Controlled by the service worker after one visit; then with the network gone (the browser
// offline and the server dropping every request) a reload still loads and sounds. Control: a
// worker that passes requests through (no cache) fails the same reload.
cases.offline_reload_plays = async ({ browser, origin, server }) => {
    const goOffline = async (page, context, host) => {
        await page.evaluate (() => navigator.serviceWorker.ready);
        await page.reload();
        await page.waitForSelector ('#controls .cell');
        check (await page.evaluate (() => !!navigator.serviceWorker.controller), 'no service worker controls the page');
        host.dropEverything();
        await context.setOffline (true);
        return page.reload().then (() => true, () => false);
    };
    const { page, context } = await openPage (browser, origin, { serviceWorkers: 'allow' });
    // Chromium offers to install it: the manifest, its icons and the worker leave nothing to object to.
    await page.evaluate (() => navigator.serviceWorker.ready);
    const cdp = await context.newCDPSession (page);
    // Every objection but the test browser's own private profile, which Chromium lists beside the rest.
    const objections = (await cdp.send ('Page.getInstallabilityErrors')).installabilityErrors.filter ((e) => e.errorId !== 'in-incognito');
    check (objections.length === 0, `Chromium would not install it: ${JSON.stringify (objections)}`);
    const manifest = await cdp.send ('Page.getAppManifest');
    check (manifest.errors.length === 0 && /"display": "standalone"/.test (manifest.data), `the manifest: ${JSON.stringify (manifest.errors)}`);
    check (await goOffline (page, context, server), 'the page did not load offline');
    await page.waitForSelector ('#controls .cell');
    await startAudio (page);
    await page.focus ('#keyboard');
    await page.keyboard.down ('g');
    const peak = await settledPeak (page);
    check (peak > 0.01, `offline, a held key is silent (peak ${peak})`);
    await page.keyboard.up ('g');

    const passThrough = await serve (site);
    passThrough.override ('/sw.js', "self.addEventListener ('install', () => self.skipWaiting());\n"
                                   + "self.addEventListener ('activate', (e) => e.waitUntil (self.clients.claim()));\n"
                                   + "self.addEventListener ('fetch', (e) => e.respondWith (fetch (e.request)));\n");
    const siteManifest = JSON.parse (readFileSync (join (site, 'manifest.webmanifest'), 'utf8'));
    passThrough.override ('/manifest.webmanifest', JSON.stringify ({ ...siteManifest, icons: [] }));
    try {
        const control = await openPage (browser, passThrough.origin, { serviceWorkers: 'allow' });
        await control.page.evaluate (() => navigator.serviceWorker.ready);
        const controlCdp = await control.context.newCDPSession (control.page);
        const without = (await controlCdp.send ('Page.getInstallabilityErrors')).installabilityErrors.filter ((e) => e.errorId !== 'in-incognito');
        check (without.length > 0, 'a manifest without icons raised no objection: the install check proves nothing');
        check (!(await goOffline (control.page, control.context, passThrough)), 'a worker with no cache loaded offline: the check proves nothing');
    } finally {
        await passThrough.close();
    }
};

// A new build's worker fills a cache of its own with every file while the page runs on the old
// one, which keeps being answered from the old version's files; the page offers to reload, and
// after it only the new version's cache is left, serving the new files.
cases.new_version_replaces_cache = async ({ browser, origin, server }) => {
    const { page, problems } = await openPage (browser, origin, { serviceWorkers: 'allow' });
    await page.evaluate (() => navigator.serviceWorker.ready);
    await page.reload();
    await page.waitForSelector ('#controls .cell');
    const worker = readFileSync (join (site, 'sw.js'), 'utf8');
    const version = /const version = "([0-9a-f]+)"/.exec (worker)[1];
    const files = JSON.parse (`[${/const files = \[([^\]]*)\]/.exec (worker)[1].replaceAll ("'", '"')}]`);
    const keys = () => page.evaluate (() => caches.keys());
    check (JSON.stringify (await keys()) === JSON.stringify ([`ruv-azozu-${version}`]), `caches at first: ${await keys()}`);

    const next = 'feedfacefeedface';
    server.override ('/sw.js', worker.replace (version, next));
    server.override ('/style.css', `${readFileSync (join (site, 'style.css'), 'utf8')}\n/* the next version */\n`);
    await page.evaluate (async () => (await navigator.serviceWorker.getRegistration()).update());
    await page.waitForSelector ('#update:not([hidden])', { timeout: 10000 });
    const style = () => page.evaluate (() => fetch ('style.css').then ((r) => r.text()));
    check (!(await style()).includes ('the next version'), 'the running version was answered with a file of the next');
    const cached = await page.evaluate (async (name) => (await (await caches.open (name)).keys()).length, `ruv-azozu-${next}`);
    check (cached === files.length, `the next version's cache holds ${cached} of ${files.length} files`);

    await Promise.all ([page.waitForEvent ('load'), page.click ('#update')]);
    await page.waitForSelector ('#controls .cell');
    check (JSON.stringify (await keys()) === JSON.stringify ([`ruv-azozu-${next}`]), `caches after the reload: ${await keys()}`);
    check ((await style()).includes ('the next version'), 'after the reload the page has the old files');
    check (problems.length === 0, problems.join ('\n'));
};

// The browser suspends the audio: the start button comes back with a plain message, the held note
// is let go, and a key resumes the sound. The latency choice restarts the audio and is kept.
cases.audio_state_visible = async ({ browser, origin }) => {
    const { page, problems } = await openPage (browser, origin);
    await startAudio (page);
    await page.focus ('#keyboard');
    await page.keyboard.down ('g');
    check ((await settledPeak (page)) > 0.01, 'a held key is silent');
    await page.evaluate (() => window.ruvAzozu.context().suspend());
    await page.waitForFunction (() => document.body.dataset.audio === 'paused', null, { timeout: 5000 });
    check (await page.isVisible ('#start') && /resume/.test (await page.textContent ('#start')),
           `paused, the start button says "${await page.textContent ('#start')}"`);
    check ((await page.locator ('.key.on').count()) === 0, 'paused, a key stays lit');
    await page.keyboard.up ('g');
    await page.keyboard.press ('Shift');
    await page.waitForFunction (() => document.body.dataset.audio === 'running', null, { timeout: 5000 });
    check (await page.isHidden ('#start'), 'resumed, the start button stays');
    check ((await settledPeak (page)) === 0, 'the note held when the audio paused sounds on after it resumed');

    await page.selectOption ('#latency', 'playback');
    await page.waitForFunction (() => document.body.dataset.audio === 'running' && window.ruvAzozu.context()?.state === 'running');
    await page.focus ('#keyboard');
    await page.keyboard.down ('h');
    check ((await settledPeak (page)) > 0.01, 'after the latency choice the organ is silent');
    await page.keyboard.up ('h');
    await page.reload();
    await page.waitForSelector ('#controls .cell');
    check ((await page.inputValue ('#latency')) === 'playback', 'the latency choice was not kept');
    check (problems.length === 0, problems.join ('\n'));
};

// An accessibility audit with axe-core (pinned in package-lock.json): the page, its preset menu
// open and its naming dialog open, with no serious or critical violation. Control: a button with no
// name added to the page must be reported, or the audit saw nothing.
cases.accessibility_audit = async ({ browser, origin }) => {
    const axeSource = readFileSync (join (dirname (createRequire (import.meta.url).resolve ('axe-core')), 'axe.min.js'), 'utf8');
    const { page, problems } = await openPage (browser, origin);
    await page.evaluate (axeSource); // through the debugger, which the page's policy does not govern
    const audit = async (what) => {
        const result = await page.evaluate (async () => (await window.axe.run (document, { resultTypes: ['violations'] })).violations
            .filter ((v) => v.impact === 'serious' || v.impact === 'critical')
            .map ((v) => `${v.id} (${v.impact}): ${v.nodes.map ((n) => n.target.join (' ')).join (', ')}`));
        return { what, result };
    };
    await page.waitForFunction (() => document.body.dataset.presets === 'ready');
    const findings = [await audit ('the page')];
    await startAudio (page);
    await page.click ('#preset-menu');
    findings.push (await audit ('the preset menu open'));
    await page.keyboard.press ('Escape');
    await page.click ('#preset-menu');
    await page.getByRole ('menuitem', { name: 'Save as new preset…', exact: true }).click();
    findings.push (await audit ('the naming dialog open'));
    await page.keyboard.press ('Escape');
    for (const { what, result } of findings) check (result.length === 0, `${what}: ${result.join ('; ')}`);

    await page.evaluate (() => document.querySelector ('.tools').append (document.createElement ('button')));
    const broken = await audit ('a nameless button');
    check (broken.result.some ((r) => r.startsWith ('button-name')), `the audit missed a nameless button: ${broken.result}`);
    check (problems.length === 0, problems.join ('\n'));
};

await runCase (cases, name, site);
