// The service worker: the site kept in the browser's cache so that the page runs with no
// network after the first visit, and the cross-origin isolation headers added to what it serves,
// so that a host that cannot send them (GitHub Pages) gets the worker build from the second load
// on. Every file of the site (site.json lists them) is cached when the worker is installed; a
// request goes to the network first, so that a new build is seen at once, and to the cache when
// the network does not answer. The build stamps the version line below with a digest of the
// site's files, so a new build is a new worker, which the browser installs at the next visit: it
// caches the whole new site again, the files the page has not fetched since included. Only the
// line's bytes matter: the browser takes a worker whose script differs for a new one.
// version: unstamped
const cacheName = 'vilo-site';

const isolated = (response) => {
    if (response.type === 'opaque' || response.status === 0) return response;
    const headers = new Headers(response.headers);
    headers.set('Cross-Origin-Opener-Policy', 'same-origin');
    headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
    headers.set('Cross-Origin-Resource-Policy', 'same-origin');
    return new Response(response.body, {
        status: response.status, statusText: response.statusText, headers,
    });
};

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const list = await (await fetch('site.json', { cache: 'no-cache' })).json();
        const cache = await caches.open(cacheName);
        await cache.addAll(list.files.map((name) => new Request(name, { cache: 'no-cache' })));
        await self.skipWaiting();
    })());
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
    const { request } = event;
    const url = new URL(request.url);
    if (request.method !== 'GET' || url.origin !== self.location.origin) return;
    event.respondWith((async () => {
        const cache = await caches.open(cacheName);
        // The site's page is one file whatever the query and fragment.
        const key = url.pathname.endsWith('/') ? new URL('index.html', url) : new URL(url.pathname, url);
        try {
            const response = await fetch(request);
            if (response.ok) event.waitUntil(cache.put(key.href, response.clone()));
            return isolated(response);
        } catch (e) {
            const cached = await cache.match(key.href);
            if (cached) return isolated(cached);
            throw e;
        }
    })());
});
