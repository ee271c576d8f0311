// Runs the site's timing benchmark (bench.html) in headless Chromium and
// prints what it measured.
//
//   node bench.mjs <site directory> [busy ms] [every ms]
import path from "node:path";
import { serve, launch } from "./harness.mjs";

const site = path.resolve(process.argv[2] || "../../build-web/site");
const { server, base } = await serve(site);
const browser = await launch();
try {
  const page = await browser.newPage();
  page.on("console", (message) => console.log(message.text()));
  page.on("pageerror", (error) => console.error(`page error: ${error.message}`));
  const busy = process.argv[3] || 8;
  const every = process.argv[4] || 20;
  await page.goto(`${base}/bench.html?auto&busy=${busy}&every=${every}`);
  await page.waitForFunction(() => window.benchResults, null, { timeout: 120000 });
} finally {
  await browser.close();
  server.close();
}
