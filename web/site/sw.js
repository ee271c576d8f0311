// The site for offline play: every file of one build kept in a cache named
// by that build's version (scripts/build-web.sh writes both in), and served
// from it, so that a page never mixes two builds. A new version waits until
// a page tells it that no program runs (update.js), then takes over.
"use strict";

const version = "@VERSION@";
const files = "@FILES@".split(" ");
const cacheName = `kavrin-${version}`;

self.addEventListener("install", (event) => {
  // Fetched past the browser's HTTP cache, which may hold another build.
  event.waitUntil(caches.open(cacheName).then((cache) =>
    cache.addAll(files.map((file) => new Request(file, { cache: "reload" })))));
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
