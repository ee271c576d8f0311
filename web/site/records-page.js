// The page of the record tests (records.html?course=2&strokes=70): kavrin's
// record step after a round of that course and total, in the page's
// worker, with the page's keys. Not a player's page.
"use strict";

(() => {
  const query = new URLSearchParams(location.search);
  const screen = document.getElementById("screen");
  const golfPage = new GolfPage({ screen: new GolfScreen(screen), side: new SidePanel(document),
    status: new StatusLine(document.getElementById("status")), script: "records.js" });
  globalThis.golfTest = new TestInterface(golfPage);
  window.addEventListener("keydown", (event) => golfPage.keyDown(event));
  golfPage.onEnded = (failed, message) => {
    document.getElementById("ended").textContent = failed ? message : "ended";
  };
  globalThis.recordsStarted = golfPage.run("records", [query.get("course") || "1", query.get("strokes") || "72"])
    .then(() => screen.focus());
})();
