// The page as an app that installs and works offline: registers the service worker (sw.js).
// For automation, vilo.offline: `controlled` (this load came through the service worker, so it
// has the isolation headers even where the host sends none) and `ready` (the newest worker the
// site has is active and the site is in its cache: after a new build, once the new worker has
// cached the new site).
export function registerOffline(vilo) {
    const offline = { controlled: navigator.serviceWorker?.controller != null, ready: false };
    vilo.offline = offline;
    if (!('serviceWorker' in navigator)) return;
    const pause = () => new Promise((resolve) => setTimeout(resolve, 50));
    navigator.serviceWorker.register('sw.js', { scope: './' })
        // A new build's worker is looked for now (with no network, the one there is stays).
        .then((registration) => registration.update().catch(() => {}).then(() => registration))
        .then(async (registration) => {
            await navigator.serviceWorker.ready;
            while (registration.installing || registration.waiting) await pause();
            offline.ready = true;
        })
        .catch((e) => console.warn(`vilo: no service worker: ${e}`));
}
