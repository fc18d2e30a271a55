// The disk offline: on the first visit this worker keeps every file of the
// site in a cache named after the build's version, and from then on answers
// the site's files from it, so the disk opens and plays with no network.
// The build writes the version (a digest of the site's files) and the list
// of files into this script, so each new build is a new worker:
//
//   installing   fetches every file afresh into vartok-<version>; a file that
//                does not come fails the install, and the old worker stays
//   waiting      while any page of the old version is open (a reload
//                keeps its page open): a page keeps one build from its start
//                to its end, and never meets another build's player script
//   activating   once no page of the old version is left: deletes every other
//                version's cache and takes the open pages (on the first
//                visit, the page that installed it)
'use strict';

const version = '@VERSION@';
const files = [@FILES@];
const cacheName = `vartok-${version}`;
// The page answers the site's own address and index.html alike.
const scope = new URL(self.registration.scope);
const home = new URL('index.html', scope).href;
const kept = new Set(files.map(file => new URL(file, scope).href));

self.addEventListener('install', event => {
  event.waitUntil(caches.open(cacheName).then(cache =>
    cache.addAll(files.map(file => new Request(new URL(file, scope), {cache: 'reload'})))));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(name => name.startsWith('vartok-') && name !== cacheName)
                                    .map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The site's files from the cache (the network only if the cache lost one);
// anything else, as the network answers it.
self.addEventListener('fetch', event => {
  const request = event.request;
  const address = request.url === scope.href ? home : request.url;
  if (request.method !== 'GET' || !kept.has(address)) return;
  event.respondWith(caches.open(cacheName).then(cache => cache.match(address))
    .then(answer => answer || fetch(request)));
});
