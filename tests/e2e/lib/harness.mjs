// Starts the real program for a test: in a fresh set of per-user folders,
// either through WebKitWebDriver (with --automation) or as a plain process.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { By, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';
import { Capabilities } from 'selenium-webdriver/lib/capabilities.js';

export const binary = process.env.LEDGRIN_BINARY;
if (!binary) throw new Error('LEDGRIN_BINARY is not set (run the suite through run.sh)');

const artifactsDir = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'artifacts');

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// How long a wait for the page or the program gives up after, unless it
// says otherwise: only met when what it waits for never comes, also on a
// loaded machine.
export const waitLimitMs = 30_000;

// The limit of each script a test runs in the page: far beyond what one
// call takes on a loaded machine. Long runs are many short scripts, so the
// limit is only ever met by a call that gets no answer.
export const scriptLimitMs = 120_000;

// An element that goes while the driver looks at it (a screen drawn anew),
// or the page unloading meanwhile (a reload), counts as not there yet: the
// next look finds the new one.
export async function waitFor(what, fn, timeoutMs = waitLimitMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    let value;
    try {
      value = await fn();
    } catch (e) {
      if (e.name !== 'StaleElementReferenceError' && e.name !== 'NoSuchFrameError') throw e;
    }
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// A fresh home with the XDG folders inside it and an empty dialog answer list.
export function makeUser() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'ledgrin-e2e-'));
  const home = path.join(root, 'home');
  fs.mkdirSync(home);
  const user = {
    root,
    home,
    configDir: path.join(home, '.config', 'nl.morvik.ledgrin'),
    logFile: path.join(home, '.local', 'state', 'nl.morvik.ledgrin', 'logs', 'ledgrin.log'),
    answersFile: path.join(root, 'dialog-answers.json'),
  };
  fs.writeFileSync(user.answersFile, '[]');
  user.env = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_DATA_HOME: path.join(home, '.local', 'share'),
    XDG_STATE_HOME: path.join(home, '.local', 'state'),
    LEDGRIN_DIALOG_ANSWERS: user.answersFile,
    // Nothing the program sends may leave this machine.
    LEDGRIN_SITE_URL: 'http://127.0.0.1:9',
    LEDGRIN_FONT_URL: 'http://127.0.0.1:9',
  };
  user.log = () => (fs.existsSync(user.logFile) ? fs.readFileSync(user.logFile, 'utf8') : '');
  // Done with it: removed once this file has passed, kept should it fail.
  user.remove = () => {
    user.done = true;
  };
  madeUsers.push(user);
  return user;
}

// Every user folder this file made. When the file fails, every one of them
// is kept under tests/e2e/artifacts, named after the file, and where it is
// and the end of its log go to the test output, so a CI log tells what the
// program saw. The test runner has set the exit status by the time the
// process exits, after every test and hook of the file.
const madeUsers = [];
process.on('exit', (code) => {
  if (code === 0) {
    // The engine's helper processes can still be writing their caches into
    // the home folder for a moment after the program has gone: try again then.
    for (const user of madeUsers) if (user.done) fs.rmSync(user.root, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    return;
  }
  const file = path.basename(process.argv[1] ?? 'unknown', '.test.mjs');
  // Only this run's folders, not those of an earlier failure of the file.
  const earlier = (name) => name.startsWith(`failed-${file}-`) && /^\d+$/.test(name.slice(`failed-${file}-`.length));
  for (const old of fs.existsSync(artifactsDir) ? fs.readdirSync(artifactsDir) : [])
    if (earlier(old)) fs.rmSync(path.join(artifactsDir, old), { recursive: true, force: true });
  madeUsers.forEach((user, n) => {
    if (!fs.existsSync(user.root)) return;
    const kept = path.join(artifactsDir, `failed-${file}-${n + 1}`);
    try {
      moveFolder(user.root, kept);
      const log = path.join(kept, path.relative(user.root, user.logFile));
      process.stderr.write(`${file}: failed; its program's folders are kept in ${kept}\n${logTail(log)}\n`);
    } catch (e) {
      process.stderr.write(`${file}: failed; its program's folders stay in ${user.root} (${e.message})\n${logTail(user.logFile)}\n`);
    }
  });
});

function moveFolder(from, to) {
  fs.mkdirSync(path.dirname(to), { recursive: true });
  try {
    fs.renameSync(from, to);
  } catch (e) {
    if (e.code !== 'EXDEV') throw e;
    // Another disk: a copy of what can be copied (no sockets or pipes).
    const copyable = (p) => {
      const s = fs.lstatSync(p);
      return s.isFile() || s.isDirectory() || s.isSymbolicLink();
    };
    fs.cpSync(from, to, { recursive: true, verbatimSymlinks: true, filter: copyable });
    fs.rmSync(from, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
}

// The last lines of a program's log, for a failure's text.
function logTail(logFile, lines = 40) {
  if (!fs.existsSync(logFile)) return `(no log at ${logFile})`;
  const text = fs.readFileSync(logFile, 'utf8').trimEnd().split('\n').slice(-lines);
  return [`last lines of ${logFile}:`, ...text.map((l) => `  ${l}`)].join('\n');
}

// The log's lines without their time stamps.
export const logLines = (text) =>
  text
    .split('\n')
    .filter(Boolean)
    .map((l) => l.replace(/^\[[^\]]*\] /, ''));

// A loopback port nothing listens on yet.
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

export function childrenOf(pid) {
  const kids = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === pid) kids.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return kids;
}

// The program's WebKitWebProcess, found by its parent in /proc (below a
// sandbox's own process, when the engine starts one).
export const pageProcessOf = (parent) => {
  for (const pid of childrenOf(parent)) {
    try {
      if (fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('WebKitWebProcess')) return pid;
    } catch {
      continue;
    }
    const below = pageProcessOf(pid);
    if (below) return below;
  }
  return undefined;
};

export const isAlive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

// Whether the process shows a window titled Ledgrin now. A search that meets
// a window of an ending copy as the X server destroys it fails with an X
// error, which tells nothing of the window looked for: it is asked again.
export const windowShown = (pid) => {
  for (;;) {
    try {
      execFileSync('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(pid), '--name', '^Ledgrin$'], { stdio: 'pipe' });
      return true;
    } catch (e) {
      if (!String(e.stderr).includes('X Error')) return false;
    }
  }
};

// WebKitWebDriver on a loopback port of its own, once it answers: its
// process and its address.
export async function startWebDriver(args, env) {
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`, ...args], { env, stdio: 'ignore' });
  const url = `http://127.0.0.1:${port}`;
  await waitFor('WebKitWebDriver', async () => {
    try {
      return (await fetch(`${url}/status`)).ok;
    } catch {
      return false;
    }
  });
  return { driverProcess, url };
}

// The binary started with its clock, and that of every process it starts
// (its page's among them), at `clock` (a local time) and running on from
// there: libfaketime preloaded, so WebKitWebDriver and the test keep the real
// time. A wrapper in the user's folder that sets it and runs the program in
// its own place, so the driver's child is the program itself.
export function programAtClock(user, clock) {
  const offset = Math.round((clock.getTime() - Date.now()) / 1000);
  const wrapper = path.join(user.root, 'ledgrin-at-clock');
  // ld.so reads $LIB as the system's library folder; faketime itself preloads it so.
  fs.writeFileSync(
    wrapper,
    `#!/bin/sh
export LD_PRELOAD='/usr/$LIB/faketime/libfaketimeMT.so.1' FAKETIME='${offset >= 0 ? '+' : ''}${offset}' FAKETIME_DONT_FAKE_MONOTONIC=1
exec ${JSON.stringify(binary)} "$@"
`,
    { mode: 0o755 },
  );
  return wrapper;
}

// The program driven by WebKitWebDriver. stop() ends the session, and ends
// the program should it outlive it. `program` replaces the binary started
// (a wrapper that records the exit status, say).
export async function startDriven(user, { program = binary } = {}) {
  const { driverProcess, url } = await startWebDriver([], user.env);
  const caps = new Capabilities({
    'webkitgtk:browserOptions': { binary: program, args: ['--automation'] },
  });
  const driver = await WebDriver.createSession(new Executor(new HttpClient(url)), caps);
  await driver.manage().setTimeouts({ script: scriptLimitMs });
  usersOf.set(driver, user);
  const pid = await waitFor('the program process', () => childrenOf(driverProcess.pid)[0]);
  drivenPages.set(pid, driver);
  const session = {
    driver,
    pid,
    async stop() {
      if (drivenPages.get(pid) === driver) drivenPages.delete(pid);
      await driver.quit().catch(() => {});
      await waitFor('the program to end', () => !isAlive(pid), 5000).catch(() => process.kill(pid, 'SIGTERM'));
      driverProcess.kill();
    },
  };
  return session;
}

// The program driven through a wrapper that records its exit status: the
// session, the program's own process id, and ended(), which waits for the
// status and answers it with the seconds since `from`. `name` tells the
// wrappers of one user apart.
export async function startRecorded(user, name, env = user.env) {
  const statusFile = path.join(user.root, `exit-status-${name}`);
  const wrapper = path.join(user.root, `ledgrin-wrapper-${name}`);
  fs.rmSync(statusFile, { force: true });
  fs.writeFileSync(wrapper, `#!/bin/sh\n"${binary}" "$@"\necho $? > "${statusFile}"\n`, { mode: 0o755 });
  const session = await startDriven({ ...user, env }, { program: wrapper });
  const [program] = await waitFor('the program under its wrapper', () => childrenOf(session.pid));
  return {
    session,
    program,
    async ended(from) {
      const status = await waitFor('the exit status', () => fs.existsSync(statusFile) && fs.readFileSync(statusFile, 'utf8'), 90_000);
      return { status: status.trim(), seconds: (Date.now() - from) / 1000 };
    },
  };
}

// Waits until the program has no window on the screen: its end has begun.
export const windowGone = (pid) => waitFor('the window gone', () => !windowShown(pid));

// Ends a driven program as a user does, by a key ('ctrl+q', 'ctrl+w'), or as
// a crash or a power cut does ('SIGKILL'), and its session; `whileEnding`
// runs once its window has gone (the end has begun) and before the process
// is gone.
export async function endDriven(session, how, whileEnding = async () => {}) {
  if (how === 'SIGKILL') process.kill(session.pid, 'SIGKILL');
  else {
    await pressKeys(session.pid, how);
    await windowGone(session.pid);
  }
  await whileEnding();
  await waitFor('the program to end', () => !isAlive(session.pid));
  await session.stop();
}

// The program as a user starts it; `exited` resolves with its status.
export function startPlain(user) {
  const child = spawn(binary, [], { env: user.env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return { child, exited, stderr: () => stderr };
}

// The exit status of a plain run, or 'still running' after the time limit;
// the timer does not keep the test process alive.
export function exitStatus(run, timeoutMs) {
  let timer;
  const limit = new Promise((r) => (timer = setTimeout(() => r('still running'), timeoutMs)));
  return Promise.race([run.exited, limit]).finally(() => clearTimeout(timer));
}

// The program's window, focused as a user's click on it would. A tooltip it
// shows is a window of the same name too, and a key sent there never reaches
// the page: the program's window is the largest.
function focusWindow(pid) {
  const ids = execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--pid', String(pid), '--name', '^Ledgrin$'])
    .toString()
    .trim()
    .split('\n');
  const area = (id) => {
    const shell = execFileSync('xdotool', ['getwindowgeometry', '--shell', id]).toString();
    return Number(/WIDTH=(\d+)/.exec(shell)[1]) * Number(/HEIGHT=(\d+)/.exec(shell)[1]);
  };
  const main = ids.reduce((largest, id) => (area(id) >= area(largest) ? id : largest));
  execFileSync('xdotool', ['windowfocus', '--sync', main]);
  return main;
}

// The page of each program started through WebKitWebDriver, by process id:
// a real press into it answers once that page has had it.
const drivenPages = new Map();

// What the page has had of real presses and of the program's events (the
// bridge's record, see platform/bridge.cpp), and which document it is; null
// while no page of ours is there to read.
// The document is told by a mark the first read leaves on it, not by
// performance.timeOrigin: the engine works that out anew from its clocks on
// every read, and on a loaded machine two reads of one page differ.
const receivedIn = (driver) =>
  driver.executeScript(
    'return window.__ledgrinReceived ? { ...window.__ledgrinReceived(), document: (window.__ledgrinDocument ??= Math.random()) } : null',
  );

// The record of the page as it is now, once there is one.
const receivedNow = (driver) => waitFor('the page', () => receivedIn(driver));

// Waits until the page that `before` was read from has had `what`: `had`
// tells from the record now. The page may not go meanwhile: a press that
// replaces it is not one the page can be said to have had.
async function pageHas(driver, before, what, had) {
  let now;
  try {
    await waitFor(`the page to have ${what}`, async () => {
      now = await receivedIn(driver);
      if (now && now.document !== before.document) throw new Error(`the page was loaded anew before it had ${what}`);
      return now && had(now);
    });
  } catch (e) {
    throw new Error(`${e.message}; before the press the page had ${describeReceived(before)}, last seen ${now ? describeReceived(now) : 'no page'}`);
  }
}

const describeReceived = (r) =>
  `${r.keys} key releases, ${r.pointers} pointer releases, events up to #${r.events.at(-1)?.n ?? 0} (${r.events.slice(-5).map((e) => e.name).join(', ')})`;

// The events the page has had after the record `before`, oldest first.
const eventsSince = (now, before) => now.events.filter((e) => e.n > (before.events.at(-1)?.n ?? 0)).map((e) => e.name);

// Whether `names` appear in `events` in this order (others may come between).
const inOrder = (events, names) => {
  let next = 0;
  for (const e of events) if (next < names.length && e === names[next]) next++;
  return next === names.length;
};

// The menu's keys and the event each sends the page (shell/app_menu.cpp and
// shell/menu_events.cpp). The page sees such a key too, and leaves it to the
// window, whose menu then sends the event: the page has had the key once it
// has had that event.
const menuKeyEvents = {
  'ctrl+comma': 'menu:navigate',
  'ctrl+1': 'menu:navigate',
  'ctrl+2': 'menu:navigate',
  'ctrl+3': 'menu:navigate',
  'ctrl+4': 'menu:navigate',
  'ctrl+5': 'menu:navigate',
  'ctrl+6': 'menu:navigate',
  'ctrl+shift+i': 'menu:new_invoice',
  'ctrl+shift+o': 'menu:new_offerte',
  'ctrl+shift+e': 'menu:new_expense',
  'ctrl+shift+b': 'menu:new_business',
  'ctrl+shift+d': 'menu:toggle_theme',
  'ctrl+r': 'menu:refresh',
  'ctrl+f': 'menu:focus_search',
};

// Quit and Close: the window and its page go, and the test waits for the
// program's end instead.
const endingKeys = new Set(['ctrl+q', 'ctrl+w']);

// Real input through the X server, sent in one go as quick hands make it:
// each step is { keys: [...] } (key presses, in xdotool's names) or
// { type: 'text' } (a key press for every character). Keys pass the window's
// accelerators as a user's would (WebDriver's keys go to the page only).
// Answers once the page has had every key, a menu key's menu event among
// them, so what a test reads next is what the presses made. A program
// started plain has no page to read: there it answers once the X server has
// the keys, as it does after a key that ends the program.
export async function pressAtOnce(pid, steps) {
  const driver = drivenPages.get(pid);
  const keys = steps.flatMap((s) => s.keys ?? []);
  const releases = steps.reduce((n, s) => n + (s.keys ? s.keys.length : [...s.type].length), 0);
  const events = keys.map((k) => menuKeyEvents[k.toLowerCase()]).filter(Boolean);
  const ends = keys.some((k) => endingKeys.has(k.toLowerCase()));
  const before = driver && !ends ? await receivedNow(driver) : null;
  focusWindow(pid);
  for (const step of steps) {
    if (step.keys) execFileSync('xdotool', ['key', '--clearmodifiers', ...step.keys]);
    else execFileSync('xdotool', ['type', step.type]);
  }
  if (!before) return;
  const what = steps.map((s) => (s.keys ? s.keys.join(' ') : JSON.stringify(s.type))).join(', then ');
  await pageHas(driver, before, what, (now) => now.keys - before.keys >= releases && inOrder(eventsSince(now, before), events));
}

// Real key presses through the X server; answers once the page has had them.
export const pressKeys = (pid, ...keys) => pressAtOnce(pid, [{ keys }]);

// Real typing through the X server, a key press for every character;
// answers once the page has had them.
export const typeKeys = (pid, text) => pressAtOnce(pid, [{ type: text }]);

// Keys meant to reach the program before its page can have them: at once
// after a start, or while the page's process is started again. Answers once
// the X server has them; the test then waits for what they ask for (with a
// driven program, menuEventsHad tells when the page has had their events).
export function pressKeysBeforeThePage(pid, ...keys) {
  focusWindow(pid);
  execFileSync('xdotool', ['key', '--clearmodifiers', ...keys]);
}

// Waits until the page shown has had these menu events since it started, in
// this order; answers every event it has had.
export async function menuEventsHad(driver, ...names) {
  let seen = [];
  await waitFor(`the page to have ${names.join(', ')}`, async () => {
    const now = await receivedIn(driver);
    seen = now ? now.events.map((e) => e.name) : [];
    return inOrder(seen, names);
  }).catch((e) => {
    throw new Error(`${e.message}; it had: ${seen.join(', ') || 'none'}`);
  });
  return seen;
}

// A key held down for `ms` through the X server. Xvfb repeats a held key as a
// keyboard does (its auto-repeat is on, from 660 ms at 25 a second): the page
// sees a keydown with `repeat` set for each repeat. Answers once the page has
// had its release.
export async function holdKey(pid, key, ms) {
  const driver = drivenPages.get(pid);
  const before = driver ? await receivedNow(driver) : null;
  focusWindow(pid);
  execFileSync('xdotool', ['keydown', key]);
  await sleep(ms);
  execFileSync('xdotool', ['keyup', key]);
  if (before) await pageHas(driver, before, `${key} held and let go`, (now) => now.keys > before.keys);
}

// Where the page's top left corner lies on the screen, read off a move of the
// X pointer as the page sees it.
async function pageOrigin(driver, pid) {
  const main = focusWindow(pid);
  await driver.executeScript(
    `window.__pageOrigin = null;
     addEventListener('mousemove', (e) => (window.__pageOrigin = { x: e.screenX - e.clientX, y: e.screenY - e.clientY }), { once: true, capture: true });`,
  );
  // Two places, so that the pointer moves even if it was at the first.
  for (const at of ['50', '51']) execFileSync('xdotool', ['mousemove', '--window', main, '--sync', at, at]);
  return waitFor('the pointer seen by the page', () => driver.executeScript('return window.__pageOrigin'));
}

// The X pointer moved to the middle of the element, as a user's hand moves it.
export async function pointAt(driver, pid, element) {
  const origin = await pageOrigin(driver, pid);
  const r = await driver.executeScript('const r = arguments[0].getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 };', element);
  const at = { x: Math.round(origin.x + r.x), y: Math.round(origin.y + r.y) };
  execFileSync('xdotool', ['mousemove', '--sync', String(at.x), String(at.y)]);
  return at;
}

// GTK takes a second press within its double-click time (400 ms by default)
// and a few pixels of the one before for a double click: a click on the spot
// of the last one comes after that time, so it is the single click it is
// meant to be. That is a user's pace, whatever the machine's speed.
const doubleClickMs = 500;
const lastClicks = new Map();

// A real click of the X pointer in the middle of the element: it lands on
// whatever the window shows there, as a user's would. Answers once the page
// has had it: its release, which its click follows at once.
export async function clickAt(driver, pid, element) {
  const before = await receivedNow(driver);
  const at = await pointAt(driver, pid, element);
  const last = lastClicks.get(pid);
  if (last && Math.abs(last.x - at.x) <= 8 && Math.abs(last.y - at.y) <= 8) await sleep(doubleClickMs - (Date.now() - last.time));
  execFileSync('xdotool', ['click', '1']);
  lastClicks.set(pid, { ...at, time: Date.now() });
  await pageHas(driver, before, 'the click', (now) => now.pointers > before.pointers);
}

// Whether the keyboard focus is in the shown element with this data-testid,
// or on the screen's own frame around it.
export const keyboardIn = (driver, id) =>
  driver.executeScript(
    `const focused = document.activeElement;
     const screen = [...document.querySelectorAll('[data-testid="' + arguments[0] + '"]')].find((s) => !s.closest('[hidden]'));
     return !!screen && focused !== document.body && (focused.contains(screen) || screen.contains(focused));`,
    id,
  );

// The focused element as seen from the shown screen with this test id: a
// control inside it (not the screen's own frame) showing its outline, or
// where else it is.
export const focusOf = (driver, screen) =>
  driver.executeScript(
    `const focused = document.activeElement;
     const shown = [...document.querySelectorAll('[data-testid="' + arguments[0] + '"]')].find((s) => !s.closest('[hidden]'));
     const firstField = shown && [...shown.querySelectorAll('input, select, textarea')].find((f) => !f.disabled);
     return {
       tag: focused.tagName.toLowerCase(),
       body: focused === document.body,
       inside: !!shown && shown !== focused && shown.contains(focused),
       covered: focused.closest('[hidden]') !== null,
       outlined: focused.matches(':focus-visible'),
       name: focused.getAttribute('aria-label') ?? focused.id ?? '',
       firstField: focused === firstField,
       row: focused.closest('tr')?.textContent ?? null,
       // The description of the document line it is in.
       line: focused.closest('tr')?.querySelector('[aria-label^="Omschrijving regel"]')?.value ?? null,
       value: focused.value ?? null,
     };`,
    screen,
  );

// Fails with where the focus was last seen.
export async function focusSettles(driver, screen, what, ok) {
  let seen;
  try {
    return await waitFor(what, async () => {
      seen = await focusOf(driver, screen);
      return seen.inside && !seen.covered && ok(seen) && seen;
    });
  } catch (e) {
    throw new Error(`${e.message}; the focus: ${JSON.stringify(seen)}`);
  }
}

// How far each box of the shown screens is scrolled, the window's own last.
export const scrolls = (driver) =>
  driver.executeScript(
    `return [...document.querySelectorAll('*')].filter((e) => e.scrollTop > 0 && !e.closest('[hidden]')).map((e) => e.scrollTop).concat(scrollY);`,
  );

// A quick double click of the X pointer in the middle of the element, two
// presses a millisecond apart. Answers once the page has had both, with
// whether it saw the second as a double click (a click count of 2): on a
// loaded machine the two can still come further apart than a double click
// may, and then they are two clicks.
export async function doubleClickAt(driver, pid, element) {
  const before = await receivedNow(driver);
  await pointAt(driver, pid, element);
  execFileSync('xdotool', ['click', '--repeat', '2', '--delay', '1', '1']);
  let last;
  await pageHas(driver, before, 'both presses', (now) => {
    last = now;
    return now.pointers - before.pointers >= 2;
  });
  return last.clickCount === 2;
}

// Runs `attempt` until the double click it makes is one the page saw as
// such; an attempt that answers false (two clicks seen) has put things back
// as it found them.
export async function withDoubleClick(what, attempt, tries = 5) {
  for (let n = 0; n < tries; n++) {
    if (await attempt()) return;
    console.log(`${what}: the page saw two clicks, not a double click; again`);
  }
  throw new Error(`${what}: the page saw two clicks in each of ${tries} double clicks`);
}

// Waits until the page is at rest: no bridge call of its waiting for an
// answer, over two frames in a row. What an action set off and hasn't
// started by then (a question, another screen) it doesn't start.
export const pageAtRest = (driver) =>
  waitFor('the page at rest', () =>
    driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const idle = () => window.__ledgrinCalls().pending.length === 0;
      requestAnimationFrame(() => {
        const before = idle();
        requestAnimationFrame(() => done(before && idle()));
      });`),
  );

// A menu key pressed through the X server, answered once the page has had the
// menu event it sends and is at rest after it.
export async function menuKeyHandled(driver, pid, key) {
  if (!menuKeyEvents[key.toLowerCase()]) throw new Error(`no menu event known for ${key}`);
  await pressKeys(pid, key);
  await pageAtRest(driver);
}

// Another program holding the database: a sqlite3 shell inside an exclusive
// transaction until release(), so every write of the program is refused.
export async function holdDatabase(database) {
  const shell = spawn('sqlite3', ['-bail', database], { stdio: ['pipe', 'pipe', 'ignore'] });
  const exited = new Promise((resolve) => shell.on('exit', resolve));
  let out = '';
  shell.stdout.on('data', (d) => (out += d));
  shell.stdin.write(".timeout 5000\nBEGIN EXCLUSIVE;\nSELECT 'held';\n");
  await waitFor('the database held', () => out.includes('held'));
  return {
    async release() {
      shell.stdin.end('COMMIT;\n');
      await exited;
    },
  };
}

// The user each driven program runs as, for its log.
const usersOf = new WeakMap();

// Runs `body`, the body of an async function of `args`, in the page and
// answers its value, or {failed} with what it threw. A script that outlasts
// its limit fails with the bridge calls still pending and the log's end.
export async function inPage(driver, body, ...args) {
  try {
    return await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1)).then(done, (e) => done({ failed: String(e) }));`,
      ...args,
    );
  } catch (e) {
    if (e.name !== 'ScriptTimeoutError') throw e;
    throw new Error(`a script in the page had no result within ${scriptLimitMs / 1000} s\n${await bridgeCalls(driver)}`);
  }
}

// What the page's bridge record says of its calls, and the log's end. A call
// pending here was sent and has had no answer the page could settle; the
// program's log notes a call it answers late and, as it ends, one it never
// answered, so the two tell which side held it.
export async function bridgeCalls(driver) {
  const lines = [];
  try {
    const record = await driver.executeScript('return { now: performance.now(), ...window.__ledgrinCalls() };');
    const ago = (ms) => `${((record.now - ms) / 1000).toFixed(1)} s ago`;
    const shown = 20;
    lines.push(`bridge calls pending in the page: ${record.pending.length}`);
    for (const c of record.pending.slice(0, shown)) lines.push(`  #${c.id} ${c.name}, sent ${ago(c.sentMs)}`);
    if (record.pending.length > shown) lines.push(`  and ${record.pending.length - shown} more`);
    const last = record.settled.at(-1);
    if (last) {
      const took = ((last.answeredMs - last.sentMs) / 1000).toFixed(1);
      lines.push(`last settled: #${last.id} ${last.name} (${last.ok ? 'answer' : 'error'}), answered ${ago(last.answeredMs)}, ${took} s after it was sent`);
    }
  } catch (e) {
    lines.push(`the bridge record could not be read: ${e.message}`);
  }
  const user = usersOf.get(driver);
  if (user) lines.push(logTail(user.logFile));
  return lines.join('\n');
}

// Calls the bridge in the page: {value} or {error}.
export async function invoke(driver, name, args = {}) {
  const answer = await inPage(
    driver,
    'return window.__ledgrin.invoke(args[0], args[1]).then((value) => ({ value }), (error) => ({ error }));',
    name,
    args,
  );
  if ('failed' in answer) throw new Error(`${name}: ${answer.failed}`);
  return answer;
}

// The page's picture, a PNG in base64. Where the view draws without GL (a
// machine without a GPU), the engine takes it at the page's next paint, and
// a page at rest doesn't paint: meanwhile a dot in a corner, too faint to
// show, changes on every frame.
export async function screenshot(driver) {
  await driver.executeScript(`
    const dot = document.createElement('div');
    dot.id = '__ledgrinPaint';
    dot.setAttribute('aria-hidden', 'true');
    dot.style.cssText = 'position: fixed; left: 0; top: 0; width: 1px; height: 1px; pointer-events: none';
    document.documentElement.append(dot);
    let frame = 0;
    (function paint() {
      if (!dot.isConnected) return;
      dot.style.background = \`rgba(0, 0, 0, \${frame++ % 2 ? 0.002 : 0.001})\`;
      requestAnimationFrame(paint);
    })();`);
  try {
    return await driver.takeScreenshot();
  } finally {
    await driver.executeScript("document.getElementById('__ledgrinPaint')?.remove()");
  }
}

// A screenshot kept for a person to look at (tests/e2e/artifacts, not committed).
export async function saveScreenshot(driver, name) {
  // A picture only once every image on it is painted.
  await waitFor('the images', () => driver.executeScript('return [...document.images].every((i) => i.complete)'));
  fs.mkdirSync(artifactsDir, { recursive: true });
  fs.writeFileSync(path.join(artifactsDir, `${name}.png`), await screenshot(driver), 'base64');
}

// The first shown element the locator finds. Covered screens stay in the
// page, hidden, and a screen may be drawn anew while it is looked at (a list
// built again, "Laden..." giving way to the form): then it is looked for again.
function shownElement(driver, locator, what, timeoutMs) {
  return waitFor(
    `${what} shown`,
    async () => {
      for (const element of await driver.findElements(locator)) {
        try {
          if (await element.isDisplayed()) return element;
        } catch (e) {
          if (e.name !== 'StaleElementReferenceError') throw e;
        }
      }
      return false;
    },
    timeoutMs,
  );
}

// The first shown element the locator finds, waited for: for any element
// looked up after a screen appears, whose fields are drawn a moment later.
export const shown = (driver, locator, what = String(locator), timeoutMs = waitLimitMs) => shownElement(driver, locator, what, timeoutMs);

// The first shown element the locator finds inside the shown screen with
// this data-testid (a covered screen's twin is passed over), waited for.
export const inScreen = (driver, screen, locator, timeoutMs = waitLimitMs) =>
  waitFor(
    `${locator} in [data-testid="${screen}"] shown`,
    async () => {
      for (const front of await driver.findElements(By.css(`[data-testid="${screen}"]`))) {
        try {
          if (!(await front.isDisplayed())) continue;
          for (const element of await front.findElements(locator)) if (await element.isDisplayed()) return element;
        } catch (e) {
          if (e.name !== 'StaleElementReferenceError') throw e;
        }
      }
      return false;
    },
    timeoutMs,
  );

// The shown form control that a visible <label> names, waited for: the
// field of the same name on a covered screen is passed over.
export const fieldByLabel = (driver, label) =>
  shown(driver, By.xpath(`//*[@id=//label[normalize-space(.)=${JSON.stringify(label)}]/@for]`), `the field ${label}`);

// The shown element with this aria-label, waited for.
export const byAriaLabel = (driver, label) => shown(driver, By.css(`[aria-label=${JSON.stringify(label)}]`), label);

// The shown element with this data-testid.
export const byTestId = (driver, id, timeoutMs = waitLimitMs) =>
  shownElement(driver, By.css(`[data-testid="${id}"]`), `[data-testid="${id}"]`, timeoutMs);

// The shown button whose text is exactly this label: a covered screen's
// button of the same name is passed over.
export const buttonNamed = (driver, label) =>
  shownElement(driver, By.xpath(`//button[normalize-space(.)=${JSON.stringify(label)}]`), `button ${label}`, waitLimitMs);

// Like invoke, but a refusal fails the test with its text.
export async function call(driver, name, args = {}) {
  const answer = await invoke(driver, name, args);
  if ('error' in answer) throw new Error(`${name}: ${answer.error}`);
  return answer.value;
}

// The page loaded anew on the Dashboard, at rest: whatever a test before left
// in front (an editor with unsaved input, a dialog, a list scrolled away) is
// gone without being saved, and so are the dialog answers it left unused, so
// one fault fails one test. For a beforeEach of tests that each start from
// the Dashboard.
export async function startOnDashboard(driver) {
  const user = usersOf.get(driver);
  if (user) fs.writeFileSync(user.answersFile, '[]');
  await driver.navigate().refresh();
  await byTestId(driver, 'page-dashboard');
  await pageAtRest(driver);
}

// A new administration set up through the bridge, as the onboarding screen
// does it, and the page started afresh on it. Answers the company record.
export async function onboard(driver, user, company = {}) {
  const dataPath = path.join(user.home, 'Administratie');
  fs.mkdirSync(dataPath, { recursive: true });
  const fields = { name: 'Bakkerij De Korf', kvk_number: '', vat_number: '', iban: '', address: '', email: '', phone: '', ...company };
  await call(driver, 'initialize_onboarding', { dataPath, company: fields });
  await call(driver, 'reinitialize_database');
  await driver.navigate().refresh();
  await byTestId(driver, 'page-dashboard');
  return call(driver, 'get_company');
}

// The program started on a fresh administration before the tests of the
// calling describe block and stopped after them: { user, session } once started.
// With `clock`, the program's clock starts there (programAtClock).
export function onboardedProgram({ clock } = {}) {
  const program = {};
  before(async () => {
    program.user = makeUser();
    program.session = await startDriven(program.user, clock ? { program: programAtClock(program.user, clock) } : {});
    await onboard(program.session.driver, program.user);
  });
  after(async () => {
    await program.session?.stop();
    program.user?.remove();
  });
  return program;
}

// A loopback HTTP server that records every request with its body.
export async function startRecorder() {
  const requests = [];
  const server = http.createServer((req, res) => {
    let body = '';
    req.on('data', (d) => (body += d));
    req.on('end', () => {
      requests.push({ method: req.method, url: req.url, headers: req.headers, body });
      res.end();
    });
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
    close: () => new Promise((r) => server.close(r)),
  };
}

// Mounts `folder` read-only over itself, as a read-only disk or share is:
// answers the function that mounts it back, or the reason this machine
// doesn't allow it (mounting needs root), for the test to skip with.
export function mountReadOnly(folder) {
  try {
    execFileSync('mount', ['--bind', folder, folder], { stdio: 'pipe' });
  } catch (e) {
    return { unavailable: `can't bind-mount a folder here: ${String(e.stderr ?? e.message).trim()}` };
  }
  const undo = () => execFileSync('umount', ['-l', folder], { stdio: 'pipe' });
  try {
    execFileSync('mount', ['-o', 'remount,ro,bind', folder], { stdio: 'pipe' });
  } catch (e) {
    undo();
    return { unavailable: `can't mount a folder read-only here: ${String(e.stderr ?? e.message).trim()}` };
  }
  return { undo };
}

// A loopback HTTP server that takes every request and never answers it, as a
// host that has gone silent: it records them, and close() lets them go.
export async function startSilent() {
  const requests = [];
  const sockets = new Set();
  const server = http.createServer((req) => requests.push({ method: req.method, url: req.url }));
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
    close: () => {
      for (const socket of sockets) socket.destroy();
      return new Promise((r) => server.close(r));
    },
  };
}

// A session bus of the test's own, for a program that runs with one:
// { address, stop() }.
export async function startSessionBus() {
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] });
  let out = '';
  daemon.stdout.on('data', (d) => (out += d));
  const address = await waitFor('the session bus', () => out.includes('\n') && out.trim());
  return {
    address,
    stop: () => {
      daemon.kill();
      return new Promise((r) => (daemon.exitCode !== null ? r() : daemon.on('exit', r)));
    },
  };
}
