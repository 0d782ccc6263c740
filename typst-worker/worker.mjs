// Render worker: compiles Typst markup to PDF for the native side.
//
// Protocol, one JSON object per line in each direction:
//   request  {"id": n, "source": "<markup>", "fonts": ["/path/font.ttf", ...],
//             "files": {"attachments/logo.png": "/real/path/logo.png", ...}}
//   answer   {"id": n, "ok": true, "pdf": "<base64>"}
//         or {"id": n, "ok": false, "kind": "compile" | "pdf" | "request", "error": "<text>"}
// At start the worker writes {"ready": true, "typst": "<version>", "root": "<folder>"}
// once; "root" is its private folder, which it removes when it ends normally.
//
// The engine only sees a private, empty project folder of its own: the markup
// is added there as the named source "main.typ" (so diagnostics carry
// positions), and each entry of "files" is read here and mapped in at its
// virtual path. Nothing else on disk is reachable from the markup.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

// The engine would fetch "@preview/..." packages over the network; documents
// never need that, so every request it makes goes to a closed local port.
for (const name of ['HTTP_PROXY', 'HTTPS_PROXY', 'ALL_PROXY', 'http_proxy', 'https_proxy', 'all_proxy']) {
  process.env[name] = 'http://127.0.0.1:9';
}
delete process.env.NO_PROXY;
delete process.env.no_proxy;

const { NodeCompiler } = await import('@myriaddreamin/typst-ts-node-compiler');

const MAIN_NAME = 'main.typ';
const MAX_COMPILERS = 4;

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'ledgrin-typst-'));
const mainPath = path.join(root, MAIN_NAME);
process.on('exit', () => fs.rmSync(root, { recursive: true, force: true }));

// One warm compiler per set of extra fonts, least recently used first.
const compilers = new Map();

function fontKey(fonts) {
  return JSON.stringify(
    fonts.map((file) => {
      const st = fs.statSync(file);
      return [file, st.size, st.mtimeMs];
    }),
  );
}

function compilerFor(fonts) {
  const key = fontKey(fonts);
  let compiler = compilers.get(key);
  if (compiler) {
    compilers.delete(key);
  } else {
    const fontArgs = fonts.length ? [{ fontBlobs: fonts.map((file) => fs.readFileSync(file)) }] : [];
    compiler = NodeCompiler.create({ workspace: root, fontArgs });
    if (compilers.size >= MAX_COMPILERS) compilers.delete(compilers.keys().next().value);
  }
  compilers.set(key, compiler);
  return compiler;
}

// A virtual path must stay inside the project folder: relative, no "." or
// ".." segments, no empty segments.
function checkVirtualPath(virtualPath) {
  if (typeof virtualPath !== 'string' || virtualPath === '' || virtualPath.includes('\0')) return false;
  if (virtualPath.startsWith('/')) return false;
  return virtualPath.split('/').every((seg) => seg !== '' && seg !== '.' && seg !== '..');
}

function position(diag) {
  const file = diag.path ? path.relative(root, diag.path) || diag.path : MAIN_NAME;
  if (!diag.range) return file;
  return `${file}:${diag.range.start.line + 1}:${diag.range.start.character + 1}`;
}

function describeDiagnostics(compiler, error) {
  let diags;
  try {
    diags = compiler.fetchDiagnostics(error);
  } catch {
    diags = error.shortDiagnostics;
  }
  if (!diags || diags.length === 0) return `${error.kind}`;
  return diags
    .map((d) => {
      const level = d.severity === 1 ? 'error' : 'warning';
      // The private folder's name means nothing to the reader.
      const message = String(d.message).split(root + path.sep).join('');
      return `${position(d)}: ${level}: ${message}`;
    })
    .join('\n');
}

function requestError(id, message) {
  return { id, ok: false, kind: 'request', error: message };
}

function render(request) {
  const id = request.id ?? null;
  if (typeof request.source !== 'string') return requestError(id, 'source must be a text');
  const fonts = request.fonts ?? [];
  if (!Array.isArray(fonts) || !fonts.every((f) => typeof f === 'string')) {
    return requestError(id, 'fonts must be a list of file paths');
  }
  const files = request.files ?? {};
  if (typeof files !== 'object' || Array.isArray(files)) return requestError(id, 'files must be an object');

  let compiler;
  try {
    compiler = compilerFor(fonts);
  } catch (e) {
    return requestError(id, `cannot load fonts: ${e.message}`);
  }

  compiler.resetShadow();
  for (const [virtualPath, realPath] of Object.entries(files)) {
    if (!checkVirtualPath(virtualPath) || typeof realPath !== 'string') {
      return requestError(id, `invalid file mapping: ${JSON.stringify(virtualPath)}`);
    }
    // A file that cannot be read stays unmapped: the engine then reports the
    // missing file with its position in the markup.
    let content = null;
    try {
      content = fs.readFileSync(realPath);
    } catch {}
    if (content) compiler.mapShadow(path.join(root, virtualPath), content);
  }
  compiler.addSource(mainPath, request.source);

  try {
    const result = compiler.compile({ mainFilePath: mainPath });
    const error = result.takeError();
    if (error || !result.result) {
      return { id, ok: false, kind: 'compile', error: error ? describeDiagnostics(compiler, error) : 'no document' };
    }
    let pdf;
    try {
      pdf = compiler.pdf(result.result);
    } catch (e) {
      return { id, ok: false, kind: 'pdf', error: e.message };
    }
    return { id, ok: true, pdf: pdf.toString('base64') };
  } catch (e) {
    return { id, ok: false, kind: 'compile', error: e.message };
  } finally {
    compiler.resetShadow();
    compiler.evictCache(10);
  }
}

function answer(obj) {
  process.stdout.write(JSON.stringify(obj) + '\n');
}

// The engine's version, for the ready line; also warms the default compiler.
function typstVersion() {
  const compiler = compilerFor([]);
  try {
    compiler.addSource(mainPath, '#metadata(str(sys.version)) <v>');
    const result = compiler.compile({ mainFilePath: mainPath });
    const found = result.result ? compiler.query(result.result, { selector: '<v>', field: 'value' }) : [];
    return found[0] ?? '';
  } finally {
    compiler.resetShadow();
  }
}

answer({ ready: true, typst: typstVersion(), root });

const lines = readline.createInterface({ input: process.stdin, crlfDelay: Infinity });
lines.on('line', (line) => {
  if (line.trim() === '') return;
  let request;
  try {
    request = JSON.parse(line);
  } catch (e) {
    answer(requestError(null, `request is not JSON: ${e.message}`));
    return;
  }
  if (request === null || typeof request !== 'object') {
    answer(requestError(null, 'request must be an object'));
    return;
  }
  answer(render(request));
});
lines.on('close', () => process.exit(0));
