// The site for offline play: every file of one build kept in a cache named
// by that build's version (scripts/build-web.sh writes both in), and served
// from it, so that a page never mixes two builds. A new version waits until
// a page tells it that no program runs (update.js), then takes over.
"use strict";

const version = "@VERSION@";
const files = "@FILES@".split(" ");
const cacheName = `kavrin-${version}`;

// A file whose name carries its content's hash (name.<hash>.ext) is the
// same wherever it is kept: taken from an older version's cache, or from
// the browser's HTTP cache, where the page that registered this worker has
// just put it (a first visit then fetches it once). The entry points keep
// their names: they are asked of the server again.
const hashed = /\.[0-9a-f]{12}\.[^./]+$/;

async function fetchFile(file) {
  const request = new Request(file);
  if (hashed.test(file)) {
    const kept = await caches.match(request);
    if (kept) return kept;
    const cached = await fetch(request, { cache: "force-cache" });
    if (cached.ok) return cached;
  }
  const response = await fetch(request, { cache: "no-cache" });
  if (!response.ok) throw new Error(`${file}: ${response.status}`);
  return response;
}

self.addEventListener("install", (event) => {
  // Each kept as it arrives: a response left unread holds its connection.
  event.waitUntil(caches.open(cacheName).then((cache) =>
    Promise.all(files.map(async (file) => cache.put(file, await fetchFile(file))))));
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("kavrin-") && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  // play.html?program=tolvek is play.html; the directory is its index.
  let path = url.pathname.slice(scope.pathname.length);
  if (path === "") path = "index.html";
  if (!files.includes(path)) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    const kept = await cache.match(path);
    return kept || fetch(request);
  })());
});

self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});
