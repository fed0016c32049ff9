// The page as an app that installs and works offline: registers the service worker (sw.js).
// For automation, vilo.offline: `controlled` (this load came through the service worker, so it
// has the isolation headers even where the host sends none) and `ready` (the worker is active
// and the site is in its cache).
export function registerOffline(vilo) {
    const offline = { controlled: navigator.serviceWorker?.controller != null, ready: false };
    vilo.offline = offline;
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js', { scope: './' })
        .then(() => navigator.serviceWorker.ready)
        .then(() => { offline.ready = true; })
        .catch((e) => console.warn(`vilo: no service worker: ${e}`));
}
