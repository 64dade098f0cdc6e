// Offline use: the service worker (sw.js) keeps every file of this version of the site, so after
// one visit the page loads and plays with no network. When a new version has been fetched whole,
// the page offers to reload into it.
export async function watchForUpdates () {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    let registration;
    try {
        registration = await navigator.serviceWorker.register ('sw.js');
    } catch {
        registration = null;
    }
    if (!registration) return; // no service worker: the page works online only
    const offer = (worker) => {
        if (!navigator.serviceWorker.controller) return; // the first visit: nothing older is running
        const button = document.querySelector ('#update');
        button.hidden = false;
        button.onclick = () => {
            navigator.serviceWorker.addEventListener ('controllerchange', () => location.reload(), { once: true });
            worker.postMessage ({ type: 'take-over' });
        };
    };
    if (registration.waiting) offer (registration.waiting);
    registration.addEventListener ('updatefound', () => {
        const worker = registration.installing;
        worker?.addEventListener ('statechange', () => { if (worker.state === 'installed') offer (worker); });
    });
}
