// A Stryker checker that lets through only the mutants this run drew (by
// the seed, so many a file: scripts/mutants/web_mutants.py), and notes
// each one's id beside it for the command that judges it. Every other
// mutant is turned away before any test runs; the run's report leaves them
// out.
import fs from "node:fs";
import path from "node:path";
import { declareClassPlugin, PluginKind, tokens, commonTokens } from "@stryker-mutator/api/plugin";
import { CheckStatus } from "@stryker-mutator/api/check";

const key = (m) => JSON.stringify([m.file, m.mutator, m.replacement, m.start, m.end]);

class DrawChecker {
  static inject = tokens(commonTokens.options);

  constructor(options) {
    this.run = process.env.MUTANTS_WEB_RUN;
    this.base = options.basePath || process.cwd();
  }

  async init() {
    const { drawn, strykerDir } = JSON.parse(fs.readFileSync(path.join(this.run, "run.json"), "utf8"));
    this.strykerDir = strykerDir;
    this.drawn = new Set(drawn.map(key));
    fs.mkdirSync(path.join(this.run, "ids"), { recursive: true });
  }

  async check(mutants) {
    const results = {};
    for (const m of mutants) {
      const mutant = {
        file: path.relative(this.strykerDir, m.fileName).split(path.sep).join("/"),
        mutator: m.mutatorName,
        replacement: m.replacement,
        start: [m.location.start.line, m.location.start.column],
        end: [m.location.end.line, m.location.end.column],
      };
      if (this.drawn.has(key(mutant))) {
        fs.writeFileSync(path.join(this.run, "ids", `${m.id}.json`), JSON.stringify(mutant));
        results[m.id] = { status: CheckStatus.Passed };
      } else {
        results[m.id] = { status: CheckStatus.CompileError, reason: "not drawn" };
      }
    }
    return results;
  }
}

export const strykerPlugins = [declareClassPlugin(PluginKind.Checker, "draw", DrawChecker)];
