import { serve, launch, GamePage } from "./harness.mjs";
const { server, base } = await serve(process.argv[2]);
const browser = await launch();
const context = await browser.newContext();
const game = await GamePage.open(context, base, process.argv[3] || "kavrin");
await game.start();
await new Promise((r) => setTimeout(r, Number(process.argv[4] || 3000)));
for (const k of (process.argv[5] || "").split(",").filter(Boolean)) { await game.press(k); await new Promise((r) => setTimeout(r, 1500)); }
console.log((await game.rows()).map((r) => "|" + r.trimEnd()).join("\n"));
await browser.close();
server.close();
