// What the browser tests share: a loopback HTTP server for the site (Playwright's request routing
// does not see an AudioWorklet's module request, so the page is served for real), Debian's
// Chromium driven headless through playwright-core, and the checks on every page: no console
// error, no request that leaves the site's origin.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const types = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm', '.json': 'application/json', '.png': 'image/png',
};

// The server can stand for a network that is gone (every request dropped) and serve other bytes
// for a path (a new version of a file).
export async function serve (root) {
    const overrides = new Map();
    let dropping = false;
    const server = createServer (async (request, response) => {
        if (dropping) {
            request.socket.destroy();
            return;
        }
        const path = normalize (decodeURIComponent (new URL (request.url, 'http://x').pathname)).replace (/^(\.\.[/\\])+/, '');
        try {
            const file = path.endsWith ('/') ? `${path}index.html` : path;
            const body = overrides.get (file) ?? await readFile (join (root, file));
            response.writeHead (200, { 'content-type': types[extname (path) || '.html'] ?? 'application/octet-stream' });
            response.end (body);
        } catch {
            response.writeHead (404);
            response.end();
        }
    });
    await new Promise ((resolve) => server.listen (0, '127.0.0.1', resolve));
    return {
        origin: `http://127.0.0.1:${server.address().port}`,
        close: () => { server.closeAllConnections(); return new Promise ((r) => server.close (r)); },
        override: (path, body) => { if (body === null) overrides.delete (path); else overrides.set (path, body); },
        dropEverything: () => { dropping = true; server.closeAllConnections(); },
    };
}

export const chromiumPath = process.env.RUV_CHROMIUM ?? '/usr/lib/chromium/chromium';

export async function launch () {
    return chromium.launch ({
        executablePath: chromiumPath,
        headless: true,
        args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
    });
}

// A page of the site, watched: its console errors, page errors and requests outside the origin
// are collected for the closing check.
// The site's service worker is blocked unless serviceWorkers is 'allow' (the offline case), so
// every other case sees the network as the page asks for it.
export async function openPage (browser, origin, { viewport = { width: 900, height: 700 }, init = null, hasTouch = false,
                                                  serviceWorkers = 'block', path = '/index.html' } = {}) {
    const context = await browser.newContext ({ viewport, hasTouch, serviceWorkers, acceptDownloads: true });
    if (init) await context.addInitScript (init);
    const page = await context.newPage();
    const problems = [];
    page.on ('console', (m) => { if (m.type() === 'error') problems.push (`console error: ${m.text()}`); });
    page.on ('pageerror', (e) => problems.push (`page error: ${e.message}`));
    context.on ('request', (r) => {
        const url = r.url();
        if (!url.startsWith (origin + '/') && !url.startsWith ('data:') && !url.startsWith ('blob:'))
            problems.push (`request outside the site: ${url}`);
    });
    context.on ('requestfailed', (r) => problems.push (`request failed: ${r.url()}`));
    page.on ('response', (r) => { if (r.status() >= 400) problems.push (`HTTP ${r.status()}: ${r.url()}`); });
    await page.goto (`${origin}${path}`);
    await page.waitForSelector ('#controls .cell');
    return { page, context, problems };
}

// Runs the named case from a table of cases, with a server and browser around it; a failed
// check throws. Exit status 0 only when the case ran to its end. "list" prints the names.
export async function runCase (cases, name, root, ...args) {
    if (name === 'list') {
        console.log (Object.keys (cases).join (';'));
        return;
    }
    const body = cases[name];
    if (!body) {
        console.error (`unknown case ${name}; known: ${Object.keys (cases).join (', ')}`);
        process.exit (2);
    }
    const server = await serve (root);
    const browser = await launch();
    try {
        await body ({ browser, origin: server.origin, server, root, args });
        console.log (`${name}: passed`);
    } catch (error) {
        console.error (`${name}: FAILED: ${error.stack ?? error}`);
        process.exitCode = 1;
    } finally {
        await browser.close();
        await server.close();
    }
}

export function check (condition, message) {
    if (!condition) throw new Error (message);
}

export const sleep = (ms) => new Promise ((r) => setTimeout (r, ms));

// Steps on the page that every case takes the same way.
// (Any click starts it, so it may be starting or running already.)
export async function startAudio (page) {
    if (await page.evaluate (() => !['starting', 'running'].includes (document.body.dataset.audio))) await page.click ('#start');
    await page.waitForFunction (() => document.body.dataset.audio === 'running', null, { timeout: 10000 });
}

export const engine = (page) => page.evaluate (() => window.ruvAzozu.queryEngine());

// The organ's peak once it has settled for a while (the release is over in about 74 ms).
export async function settledPeak (page, ms = 300) {
    await sleep (ms);
    return (await engine (page)).peak;
}

export const valueText = (page, id) => page.getAttribute (`#param-${id}`, 'aria-valuetext');
