// Debian's Firefox ESR started headless on a profile of its own and driven
// by puppeteer-core over WebDriver BiDi (no browser is ever downloaded),
// its pages handed to the harness's GamePage as the Chromium ones are.
import fs from "node:fs";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { GamePage } from "./harness.mjs";

export const firefoxPath = process.env.GOLF_FIREFOX || "/usr/bin/firefox-esr";

// `prefs` go into the new profile; `env` is the browser's environment
// (where it finds its sound server).
export function launchFirefox({ prefs = {}, env = process.env } = {}) {
  return puppeteer.launch({
    browser: "firefox",
    executablePath: firefoxPath,
    headless: true,
    env,
    extraPrefsFirefox: prefs,
  });
}

// The environment of a Firefox that finds no sound server: an empty
// runtime directory, and a PulseAudio address where nothing listens.
export function withoutSoundServer(dir) {
  const empty = fs.mkdtempSync(path.join(dir, "no-sound-"));
  return { ...process.env, XDG_RUNTIME_DIR: empty, PIPEWIRE_RUNTIME_DIR: empty, PULSE_SERVER: `unix:${empty}/none` };
}

// The little of Playwright's page that GamePage uses, on a puppeteer page.
class BidiPage {
  constructor(page) {
    this.page = page;
    // (Playwright names the space bar; puppeteer's BiDi keyboard types it.)
    this.keyboard = { press: (key) => page.keyboard.press(key === "Space" ? " " : key) };
  }

  click(selector) { return this.page.click(selector); }
  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  goto(url) { return this.page.goto(url); }
  reload() { return this.page.reload(); }
  screenshot(options) { return this.page.screenshot(options); }
  textContent(selector) { return this.page.$eval(selector, (element) => element.textContent); }

  waitForFunction(fn, arg, { timeout = 30000, polling = "raf" } = {}) {
    return this.page.waitForFunction(fn, { timeout, polling }, arg);
  }
}

// A new tab at `url` in `browser` (or a BrowserContext of it), its errors
// on standard error.
export async function openTab(browser, url) {
  const page = await browser.newPage();
  page.on("pageerror", (error) => console.error(`page error: ${error.message}`));
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warn") console.error(`page: ${message.text()}`);
  });
  await page.goto(url);
  return new BidiPage(page);
}

// The page of `program`; `player` chosen before its start (kept where an
// earlier version of the page kept kavrin.cfg: the start moves it).
export async function openGame(browser, base, program, { player = null } = {}) {
  const tab = await openTab(browser, `${base}/play.html?program=${program}`);
  if (player) await tab.evaluate((p) => localStorage.setItem("kavrin:kavrin.cfg", p), player);
  return new GamePage(tab);
}
