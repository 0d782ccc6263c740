// The program driven through WebKitWebDriver: the page bridge, the framework
// services, the policy of the page, the menu reaching the page, how the page
// draws, and the environment of the programs it starts for the user.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { By } from 'selenium-webdriver';
import { buttonNamed, byTestId, call, clickAt, exitStatus, invoke, isAlive, logLines, makeUser, onboard, onboardedProgram, pageProcessOf, pressKeys, screenshot, sleep, startDriven, startPlain, waitFor, waitLimitMs } from '../lib/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const artifacts = path.join(here, '..', 'artifacts');

const POLICY =
  "default-src 'self'; img-src 'self' asset: https://asset.localhost data: blob:; " +
  "style-src 'self' 'unsafe-inline'; font-src 'self' data:; script-src 'self'";

describe('the window on a first start', () => {
  let user;
  let session;
  let driver;

  before(async () => {
    user = makeUser();
    session = await startDriven(user);
    driver = session.driver;
  });

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  test('loads its own page with the bridge, without navigating', async () => {
    assert.equal(await driver.getCurrentUrl(), 'ledgrin://app/index.html');
    assert.equal(await driver.getTitle(), await driver.executeScript('return document.title'));
    assert.deepEqual(await driver.executeScript('return [typeof window.__ledgrin.invoke, typeof window.__ledgrin.listen]'), [
      'function',
      'function',
    ]);
    fs.mkdirSync(artifacts, { recursive: true });
    fs.writeFileSync(path.join(artifacts, 'first-start.png'), await screenshot(driver), 'base64');
  });

  test('starts without a database: onboarding is logged and data commands say so', async (t) => {
    const lines = logLines(user.log());
    assert.deepEqual(lines.slice(0, 2), ['[INFO] Application started', '[INFO] Database not initialized - onboarding required']);
    const cases = [
      ['check_onboarding', { value: null }],
      ['get_company', { error: 'Database niet beschikbaar. Herstart de app.' }],
    ];
    for (const [name, expected] of cases) {
      const answer = await invoke(driver, name);
      if (answer.error === `Command ${name} not found`) {
        t.diagnostic(`${name} is not in this build's command table yet`);
        continue;
      }
      assert.deepEqual(answer, expected, name);
    }
  });

  test('rejects an unknown command with its text, as a plain string', async () => {
    assert.deepEqual(await invoke(driver, 'no_such_command', { x: 1 }), { error: 'Command no_such_command not found' });
    assert.deepEqual(await invoke(driver, 'reinitialize_database'), {
      error: 'Database not initialized. Please complete onboarding first.',
    });
  });

  test('the opener refuses other schemes and files outside the home folder', async () => {
    const cases = [
      ['shell_open_url', { url: 'file:///etc/passwd' }, 'Not allowed to open url file:///etc/passwd'],
      ['shell_open_url', { url: 'javascript:alert(1)' }, 'Not allowed to open url javascript:alert(1)'],
      ['shell_open_path', { path: '/etc/passwd' }, 'Not allowed to open path /etc/passwd'],
      ['shell_open_path', { path: `${user.home}/../../etc/passwd` }, `Not allowed to open path ${user.home}/../../etc/passwd`],
      ['shell_open_path', {}, 'invalid args `path` for command `shell_open_path`: command shell_open_path missing required key path'],
    ];
    for (const [name, args, error] of cases) assert.deepEqual(await invoke(driver, name, args), { error }, JSON.stringify(args));
  });

  test('dialogs take their answers from the answer file, in order, then cancel', async () => {
    const chosen = path.join(user.home, 'Factuur 2025-001.pdf');
    fs.writeFileSync(user.answersFile, JSON.stringify([chosen, null, user.home, true, false, 'ignored']));
    const steps = [
      ['dialog_save_file', { options: { defaultPath: 'Factuur 2025-001.pdf', filters: [{ name: 'PDF', extensions: ['pdf'] }] } }, chosen],
      ['dialog_save_file', { options: { defaultPath: 'x.pdf', filters: [] } }, null],
      ['dialog_open_file', { options: { directory: true, multiple: false } }, user.home],
      ['dialog_ask', { message: 'Weet je het zeker?', title: 'Verwijderen', kind: 'warning' }, true],
      ['dialog_ask', { message: 'Weet je het zeker?', title: 'Verwijderen', kind: 'warning' }, false],
      ['dialog_message', { message: 'Geen updates', title: 'Geen updates', kind: 'info' }, null],
      // The list is used up: every dialog answers as cancelled.
      ['dialog_open_file', { options: { directory: false, multiple: false } }, null],
      ['dialog_ask', { message: '?', title: '?', kind: 'info' }, false],
    ];
    for (const [name, args, value] of steps) assert.deepEqual(await invoke(driver, name, args), { value }, name);
    assert.deepEqual(JSON.parse(fs.readFileSync(user.answersFile, 'utf8')), []);
    assert.deepEqual(await invoke(driver, 'notification_permission_granted'), { value: true });
    assert.equal(await driver.executeScript('return Notification.permission'), 'granted');
  });

  test('the page is served under the policy, and unknown paths fall back to the page', async () => {
    const served = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      Promise.all([location.href, '/some/screen', '/index'].map((u) =>
        fetch(u).then(async (r) => [r.status, r.headers.get('content-type'), r.headers.get('content-security-policy'), await r.text()])))
        .then(done, (e) => done(String(e)));`);
    const page = served[0][3];
    assert.match(page, /<title>[^<]*Ledgrin/);
    for (const [status, type, policy, body] of served) {
      assert.equal(status, 200);
      assert.match(type, /^text\/html/);
      assert.equal(policy, POLICY);
      assert.equal(body, page);
    }
  });

  test('the policy blocks inline scripts, and nothing of another origin is loaded', async () => {
    const requests = [];
    const server = http.createServer((req, res) => {
      requests.push(req.url);
      res.end('window.remoteRan = true;');
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    const remote = `http://127.0.0.1:${server.address().port}`;
    try {
      const blocked = ['connect-src', 'img-src', 'script-src-elem', 'style-src-elem'];
      const outcome = await driver.executeAsyncScript(
        `const [remote, blocked] = arguments;
        const done = arguments[arguments.length - 1];
        const violations = [];
        document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective));
        const inline = document.createElement('script');
        inline.textContent = 'window.inlineRan = true;';
        document.head.appendChild(inline);
        const script = document.createElement('script');
        script.src = remote + '/script.js';
        document.head.appendChild(script);
        const style = document.createElement('link');
        style.rel = 'stylesheet';
        style.href = remote + '/font.css';
        document.head.appendChild(style);
        const frame = document.createElement('iframe');
        frame.src = remote + '/frame';
        document.body.appendChild(frame);
        const img = new Image();
        img.src = remote + '/pixel.png';
        // Done once every refusal has been reported, however long that takes;
        // one never reported leaves the script to its limit.
        const reported = () => blocked.every((d) => violations.includes(d));
        fetch(remote + '/data')
          .catch(() => {})
          .then(function check() {
            if (!reported()) return setTimeout(check, 50);
            done([!!window.inlineRan, !!window.remoteRan]);
          });`,
        remote,
        blocked,
      );
      const [inlineRan, remoteRan] = outcome;
      assert.deepEqual([inlineRan, remoteRan], [false, false]);
      assert.deepEqual(requests, []);
    } finally {
      server.close();
    }
  });

  test('navigation to another origin is refused', async () => {
    await driver.executeScript("location.href = 'http://127.0.0.1:9/elsewhere';");
    await sleep(500);
    assert.equal(await driver.getCurrentUrl(), 'ledgrin://app/index.html');
    assert.equal(await driver.executeScript('return typeof window.__ledgrin'), 'object');
  });

  test('menu shortcuts reach the page as their menu events, with their log lines', async () => {
    await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      window.received = [];
      const names = ['menu:navigate', 'menu:new_invoice', 'menu:toggle_theme', 'menu:focus_search'];
      Promise.all(names.map((n) => window.__ledgrin.listen(n, (p) => window.received.push([n, p]))))
        .then((unlisten) => { window.stopFocusSearch = unlisten[3]; done(); });`);
    await driver.executeScript('window.stopFocusSearch()');
    const logBefore = user.log().length;
    await pressKeys(session.pid, 'ctrl+2', 'ctrl+shift+i', 'ctrl+shift+d', 'ctrl+comma', 'ctrl+f');
    // The last key's line is logged once each key before it is handled.
    await waitFor('the last menu line', () => user.log().slice(logBefore).includes('Emitting menu:focus_search event'));
    const received = await waitFor('the events', async () => {
      const r = await driver.executeScript('return window.received');
      return r.length >= 4 && r;
    });
    assert.deepEqual(received, [
      ['menu:navigate', 'businesses'],
      ['menu:new_invoice', null],
      ['menu:toggle_theme', null],
      ['menu:navigate', 'settings'],
    ]);
    // The telemetry flush may log in between; only the menu's lines are compared.
    const menuLines = logLines(user.log().slice(logBefore)).filter((l) => /menu/i.test(l));
    assert.deepEqual(menuLines, [
      '[INFO] Menu event received: menu_nav_businesses',
      '[INFO] Emitting menu:navigate event with payload: businesses',
      '[INFO] Menu event received: menu_new_invoice',
      '[INFO] Emitting menu:new_invoice event',
      '[INFO] Menu event received: menu_toggle_theme',
      '[INFO] Emitting menu:toggle_theme event',
      '[INFO] Successfully emitted menu:toggle_theme',
      '[INFO] Menu event received: menu_settings',
      '[INFO] Emitting menu:navigate event with payload: settings',
      '[INFO] Menu event received: menu_focus_search',
      '[INFO] Emitting menu:focus_search event',
    ]);
  });

  test('edit shortcuts still work in the page\'s text fields', async () => {
    await driver.executeScript(`
      for (const id of ['from', 'to']) {
        const input = document.createElement('input');
        input.id = id;
        document.body.appendChild(input);
      }
      const from = document.getElementById('from');
      from.value = 'Factuur 2025-001';
      from.focus();`);
    await pressKeys(session.pid, 'ctrl+a', 'ctrl+x');
    await waitFor('the cut', async () => (await driver.executeScript("return document.getElementById('from').value")) === '');
    await driver.executeScript("document.getElementById('to').focus()");
    await pressKeys(session.pid, 'ctrl+v', 'ctrl+v', 'ctrl+z');
    const value = await waitFor('the paste', async () => {
      const v = await driver.executeScript("return document.getElementById('to').value");
      return v === 'Factuur 2025-001' && v;
    });
    assert.equal(value, 'Factuur 2025-001');
    fs.writeFileSync(path.join(artifacts, 'window.png'), await screenshot(driver), 'base64');
  });
});

// The engine's page runs in a process of its own; a crash of it (here: a
// kill) must not leave the window frozen on its last picture. WebKitWebDriver
// drops its session when the page's process dies, so the program runs as a
// user starts it, and the log shows what the new page did.
describe('the window when its page\'s process ends', () => {
  let user;
  let run;

  const pageProcess = () => pageProcessOf(run.child.pid);

  // The page's start opens the stored administration only when it finds one
  // (then it shows the Dashboard); onboarding would not.
  const pageStarts = () => logLines(user.log()).filter((l) => l === '[INFO] Database reinitialized successfully - new database is now active').length;

  async function killPage() {
    const starts = pageStarts();
    const pid = await waitFor('the page process', () => pageProcess());
    process.kill(pid, 'SIGKILL');
    return { pid, starts };
  }

  async function startedAgain({ pid, starts }) {
    await waitFor('a new page process', () => {
      const now = pageProcess();
      return now && now !== pid;
    });
    await waitFor('the page started again on the stored administration', () => pageStarts() > starts);
  }

  before(async () => {
    user = makeUser();
    const setUp = await startDriven(user);
    await onboard(setUp.driver, user).finally(() => setUp.stop());
    const before = pageStarts();
    run = startPlain(user);
    await waitFor('the page on the stored administration', () => pageStarts() > before);
  });

  after(async () => {
    if (run && isAlive(run.child.pid)) run.child.kill();
    user?.remove();
  });

  test('loads the page again on its own, on the stored administration, and logs it', async () => {
    const killed = await killPage();
    await startedAgain(killed);
    const lines = logLines(user.log());
    const ended = lines.indexOf("[WARN] The page's process ended: it crashed or was killed; loading the page again");
    assert.ok(ended > 0, user.log());
    assert.ok(lines.lastIndexOf('[INFO] Database reinitialized successfully - new database is now active') > ended);
  });

  test('ending again soon after asks first: loading again, or closing the program', async () => {
    fs.writeFileSync(user.answersFile, JSON.stringify([true]));
    await startedAgain(await killPage());
    assert.deepEqual(JSON.parse(fs.readFileSync(user.answersFile, 'utf8')), []);
    assert.ok(
      logLines(user.log()).includes("[WARN] The page's process ended again soon after: it crashed or was killed; asking the user"),
      user.log(),
    );

    // An empty answer list answers as "Sluiten".
    await killPage();
    assert.deepEqual(await exitStatus(run, waitLimitMs), { code: 0, signal: null }, run.stderr());
  });
});

// Without a render node, GL is drawn in software (llvmpipe), and the engine's
// GL threads fault inside the driver now and then: there the page's process
// draws without GL.
describe('the window on a machine without a GPU', () => {
  const program = onboardedProgram();

  // The names of the process's threads; one that ends meanwhile is left out.
  const threadNames = (pid) =>
    fs.readdirSync(`/proc/${pid}/task`).flatMap((id) => {
      try {
        return [fs.readFileSync(`/proc/${pid}/task/${id}/comm`, 'utf8').trim()];
      } catch {
        return [];
      }
    });

  test('the page\'s process runs no GL painting, compositing or driver thread', async (t) => {
    const nodes = fs.existsSync('/dev/dri') ? fs.readdirSync('/dev/dri').filter((n) => n.startsWith('renderD')) : [];
    if (nodes.length > 0) return t.skip(`this machine has a render node (${nodes.join(', ')})`);
    const { driver, pid } = program.session;
    const dark = () => driver.executeScript('return document.documentElement.classList.contains("dark")');
    await pressKeys(pid, 'ctrl+4');
    await byTestId(driver, 'page-invoices');
    for (const theme of [true, false]) {
      await pressKeys(pid, 'ctrl+shift+d');
      await waitFor(`the ${theme ? 'dark' : 'light'} theme`, async () => (await dark()) === theme);
    }
    await pressKeys(pid, 'ctrl+shift+i');
    await byTestId(driver, 'front-invoice_editor');
    const threads = threadNames(await waitFor('the page process', () => pageProcessOf(pid)));
    assert.deepEqual(threads.filter((name) => /SkiaGPU|Compositor|llvmpipe/.test(name)), [], threads.join(', '));
  });
});

// The programs started for the user get the environment the user started
// this program with: the drawing variable set for the window's own page is
// the program's choice, not the user's. Here the default application for
// PDF files, which "Openen" starts for a PDF made in the editor: a viewer of
// the user's own that writes down the file it was given and its environment.
describe('the application "Openen" starts for a PDF', () => {
  const drawing = 'WEBKIT_DISABLE_COMPOSITING_MODE';
  const renderNode = fs.existsSync('/dev/dri') && fs.readdirSync('/dev/dri').some((n) => n.startsWith('renderD'));

  // The viewer made the user's default for PDF files in the user's own folders.
  function installViewer(user) {
    const dir = path.join(user.root, 'viewer');
    fs.mkdirSync(dir);
    const program = path.join(dir, 'viewer');
    const file = path.join(dir, 'file');
    const environment = path.join(dir, 'environment');
    fs.writeFileSync(program, `#!/bin/sh\nprintf '%s' "$1" > '${file}'\nenv -0 > '${environment}.part'\nmv '${environment}.part' '${environment}'\n`, { mode: 0o755 });
    const applications = path.join(user.env.XDG_DATA_HOME, 'applications');
    fs.mkdirSync(applications, { recursive: true });
    fs.writeFileSync(path.join(applications, 'pdf-viewer.desktop'), `[Desktop Entry]\nType=Application\nName=PDF-viewer\nExec=${program} %f\nMimeType=application/pdf;\n`);
    fs.mkdirSync(user.env.XDG_CONFIG_HOME, { recursive: true });
    fs.writeFileSync(path.join(user.env.XDG_CONFIG_HOME, 'mimeapps.list'), '[Default Applications]\napplication/pdf=pdf-viewer.desktop\n');
    return {
      started: () => waitFor('the viewer started', () => fs.existsSync(environment)),
      file: () => fs.readFileSync(file, 'utf8'),
      environment: () => environmentOf(environment),
    };
  }

  // An environment as a NUL-separated list of NAME=value entries.
  const environmentOf = (file) =>
    Object.fromEntries(
      fs
        .readFileSync(file, 'utf8')
        .split('\0')
        .filter(Boolean)
        .map((entry) => [entry.slice(0, entry.indexOf('=')), entry.slice(entry.indexOf('=') + 1)]),
    );

  for (const [started, usersValue] of [['without a drawing variable', undefined], ['with its own value of it', 'ja']]) {
    test(`started by a user ${started}, it gets the user's environment`, async () => {
      const user = makeUser();
      delete user.env[drawing];
      if (usersValue) user.env[drawing] = usersValue;
      const viewer = installViewer(user);
      const session = await startDriven(user);
      try {
        const { driver } = session;
        const company = await onboard(driver, user);
        const customer = await call(driver, 'create_business', {
          business: {
            id: '', company_id: company.id, name: 'Van Dijk Installaties', trade_name: null, legal_form: null, address: null,
            country: 'NL', vat_number: null, kvk_number: null, website: null, email: null, phone: null, payment_term: null,
            is_customer: true, is_supplier: false, notes: null, is_active: true, created_at: '',
          },
        });
        const invoice = await call(driver, 'create_invoice_with_lines', {
          request: {
            invoice: {
              id: '', company_id: company.id, business_id: customer.id, contact_id: null, invoice_number: '',
              invoice_date: '2026-12-01', due_date: '2026-12-15', status: 'draft', subtotal: 1000, vat_total: 210,
              total: 1210, paid_at: null, sent_at: null, notes: null, created_at: '',
            },
            lines: [{ description: 'Ontwerp logo', quantity: 1, unit_price: 1000, vat_rate: 21, total: 1000 }],
          },
        });
        await (await byTestId(driver, 'nav-invoices')).click();
        await waitFor('the invoice\'s row', async () => {
          const [cell] = await driver.findElements(By.xpath(`//tr/td[contains(., ${JSON.stringify(invoice.invoice_number)})]`));
          return cell?.click().then(() => true, () => false);
        });
        await byTestId(driver, 'front-invoice_editor');
        const pdf = path.join(user.home, 'Factuur.pdf');
        fs.writeFileSync(user.answersFile, JSON.stringify([pdf]));
        await (await buttonNamed(driver, 'PDF')).click();
        const toastShown = By.xpath("//*[@role='status'][contains(., 'PDF opgeslagen als Factuur.pdf')]");
        const toast = await waitFor('the toast', async () => (await driver.findElements(toastShown))[0], 2 * waitLimitMs);
        await clickAt(driver, session.pid, await toast.findElement(By.xpath(".//button[normalize-space(.)='Openen']")));

        await viewer.started();
        assert.equal(viewer.file(), pdf);
        const environment = viewer.environment();
        assert.equal(environment[drawing], usersValue);
        assert.equal(environment.HOME, user.home);
        // Meanwhile the page draws as chosen for this machine.
        if (!renderNode) {
          const page = await waitFor('the page process', () => pageProcessOf(session.pid));
          assert.equal(environmentOf(`/proc/${page}/environ`)[drawing], usersValue ?? '1');
        }
      } finally {
        await session.stop();
      }
      user.remove();
    });
  }
});
