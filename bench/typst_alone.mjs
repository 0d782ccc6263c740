// The engine alone: the same compiler the worker uses, compiling the markup
// file given on the command line in-process, median over 50 runs.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../typst-worker/package.json', import.meta.url));
const { NodeCompiler } = require('@myriaddreamin/typst-ts-node-compiler');
const source = fs.readFileSync(process.argv[2], 'utf8');
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'typst-alone-'));
const compiler = NodeCompiler.create({ workspace: root });
const main = path.join(root, 'main.typ');
const times = [];
for (let i = 0; i < 51; i++) {
  const t = performance.now();
  compiler.addSource(main, source);
  const result = compiler.compile({ mainFilePath: main });
  compiler.pdf(result.result);
  compiler.evictCache(10);
  if (i > 0) times.push(performance.now() - t);
}
times.sort((a, b) => a - b);
console.log(`engine alone, median of 50: ${times[25].toFixed(1)} ms (min ${times[0].toFixed(1)})`);
fs.rmSync(root, { recursive: true, force: true });
