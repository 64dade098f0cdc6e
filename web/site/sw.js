// The service worker: every file of one version of the site in one cache of that version's name,
// filled whole before the worker takes over, answered from that cache alone (never a mix of two
// versions' files), older versions' caches deleted once it runs. The build writes the version and
// the file list below.
const version = '@VERSION@';
const files = ['./', '@FILES@'];
const cacheName = `ruv-azozu-${version}`;

self.addEventListener ('install', (event) => {
    event.waitUntil ((async () => {
        const cache = await caches.open (cacheName);
        await cache.addAll (files.map ((file) => new Request (file, { cache: 'reload' })));
        // The first version takes over at once; a later one waits until the page asks.
        if (!self.registration.active) await self.skipWaiting();
    }) ());
});

// Kept alive until it has taken over: a worker the browser stops first would leave the page
// waiting for a reload that never comes.
self.addEventListener ('message', (event) => {
    if (event.data?.type === 'take-over') event.waitUntil (self.skipWaiting());
});

self.addEventListener ('activate', (event) => {
    event.waitUntil ((async () => {
        for (const name of await caches.keys())
            if (name.startsWith ('ruv-azozu-') && name !== cacheName) await caches.delete (name);
        await self.clients.claim();
    }) ());
});

self.addEventListener ('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL (request.url).origin !== location.origin) return;
    event.respondWith ((async () => {
        const cache = await caches.open (cacheName);
        const url = new URL (request.url);
        url.hash = '';
        url.search = '';
        return (await cache.match (url.href)) ?? fetch (request);
    }) ());
});
