// The page as an app in Debian's Chromium, headless: links that carry a registration, offline use
// through the service worker and a new version's cache, the audio's state, the accessibility
// audit. One case per run, named on the command line (ctest runs each; see Tests.cmake).
//   node pwa.test.mjs <case> <site folder> <ruv_web_native> <docs folder>
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { runCase, openPage, check, startAudio, settledPeak, valueText } from './harness.mjs';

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

await runCase (cases, name, site);
