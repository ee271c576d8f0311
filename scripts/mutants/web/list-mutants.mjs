// Every mutant Stryker makes of the files named, as JSON on standard
// output: its file, its mutator, the text that replaces the original and
// where that is (line and column from 0, the end exclusive). The same
// instrumenter Stryker runs, so that the mutants drawn from this list are
// the ones its run finds.
//   node list-mutants.mjs FILE...
import fs from "node:fs";
import { Instrumenter } from "@stryker-mutator/instrumenter";

const quiet = () => {};
const logger = {
  trace: quiet, debug: quiet, info: quiet, warn: console.warn, error: console.error, fatal: console.error,
  isTraceEnabled: () => false, isDebugEnabled: () => false, isInfoEnabled: () => false,
  isWarnEnabled: () => true, isErrorEnabled: () => true, isFatalEnabled: () => true,
};
const files = process.argv.slice(2).map((name) => ({ name, mutate: true, content: fs.readFileSync(name, "utf8") }));
const { mutants } = await new Instrumenter(logger).instrument(files, {
  plugins: null, excludedMutations: [], ignorers: [], noHeader: true,
});
process.stdout.write(JSON.stringify(mutants.map((m) => ({
  file: m.fileName,
  mutator: m.mutatorName,
  replacement: m.replacement,
  start: [m.location.start.line, m.location.start.column],
  end: [m.location.end.line, m.location.end.column],
}))));
