// SPDX-License-Identifier: MIT
// The page in Chromium: its report against the native program byte for byte, typing, the
// checkbox, the URL fragment and history, the address list, the copy button, keyboard use,
// and screenshots of its looks. Any page error, console error or outside request fails.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  fileUrl, launch, nativeOutput, openPage, servePage, shotDir, shownReport, twoFrames, watchedPage,
  webDir,
} from './support.mjs';

// Every layout (each prefix length, masks, an address alone, /31 and /32, binary) and every
// error class (bad mask, bad prefix, bad address, odd number forms, text that is not ASCII).
const prefixCases = Array.from({ length: 32 }, (_, i) => `172.20.133.77/${i + 1}`);
const argumentCases = [
  '', '192.168.1.1/24', '192.168.1.1/255.255.255.0', '10.0.0.1/255.0.0.0', '10.0.0.1',
  '0.0.0.0', '0.0.0.0/1', '255.255.255.255/32', '8.8.8.8/255.255.255.254', '1.2.3.4/0.0.0.0',
  '100.64.1.1/255.255.255.255', '172.16.0.1/12', '172.32.0.1/12', '224.0.0.1/4',
  '240.1.2.3/4', '127.0.0.1/8', '10.0.0.1/255.0.255.0', '10.0.0.1/255.255.255.1',
  '1.2.3.4/0', '1.2.3.4/33', '1.2.3.4/-1', '1.2.3.4/99', '1.2.3.4/$18', '1.2.3.4/x18',
  '1.2.3.4/0x18', '1.2.3.4/X8', '1.2.3.4/ab', '1.2.3.4/', '/24', '256.1.1.1/24', '1.2.3/24',
  '1.2.3.4.5/24', 'abc', 'é/24', '192.168.1.1/２４', '名前/8', '1.2.3.4/24/5',
  ' 1.2.3.4/24', '1.2.3.4 /24', '$0A.1.1.1/8', '1.2.3.4/255.255.255.0x', '01.002.3.4/16',
];
const cases = [
  ...prefixCases.map((a) => [a]),
  ...argumentCases.map((a) => [a]),
  ...['10.1.2.3/30', '192.168.1.1/255.255.255.0', '1.2.3.4/31', '1.2.3.4/32', '9.9.9.9',
    '1.2.3.4/40', '1.2.3.4/255.0.255.0'].map((a) => [a, '-b']),
];

let browser, server, context;
const problems = [];

before(async () => {
  mkdirSync(shotDir, { recursive: true });
  browser = await launch();
  server = await servePage();
  context = await browser.newContext({ viewport: { width: 900, height: 900 } });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'],
    { origin: new URL(server.url).origin });
});

after(async () => {
  await context?.close();
  await browser?.close();
  await server?.close();
  assert.deepEqual(problems, [], 'the page raised errors or made outside requests');
});

async function freshPage(url = server.url) {
  const page = await watchedPage(context, problems);
  await openPage(page, url);
  return page;
}

// Scrolls the address list into view, as a person would, and waits until it has drawn its rows
// (it draws them only near sight).
async function scrollToList(page) {
  await page.getByRole('list', { name: 'Address list' }).scrollIntoViewIfNeeded();
  await page.waitForFunction(() => document.querySelector('#list-rows:not([hidden])'));
}

async function enter(page, argument, binary) {
  await page.getByLabel('Binary layout').setChecked(binary);
  await page.getByLabel('Address', { exact: true }).fill(argument);
}

describe('the report', () => {
  test(`equals the program's output for ${cases.length} arguments`, async () => {
    const page = await freshPage();
    for (const [argument, ...switches] of cases) {
      await enter(page, argument, switches.includes('-b'));
      const expected = nativeOutput([argument, ...switches]);
      const shown = await shownReport(page);
      assert.equal(shown.toString('hex'), expected.toString('hex'),
        `quorlin ${JSON.stringify(argument)} ${switches.join(' ')}\n` +
        `page:\n${shown}\nprogram:\n${expected}`);
    }
    await page.close();
  });

  test('follows every keystroke, and the checkbox', async () => {
    const page = await freshPage();
    const typed = '192.168.10.7/23';
    const field = page.getByLabel('Address', { exact: true });
    await field.fill('');
    for (let i = 1; i <= typed.length; i++) {
      await field.press(typed[i - 1] === '/' ? 'Slash' : typed[i - 1]);
      assert.deepEqual(await shownReport(page), nativeOutput([typed.slice(0, i)]),
        `after typing ${typed.slice(0, i)}`);
    }
    await page.getByLabel('Binary layout').check();
    assert.deepEqual(await shownReport(page), nativeOutput([typed, '-b']));
    await page.getByLabel('Binary layout').uncheck();
    assert.deepEqual(await shownReport(page), nativeOutput([typed]));
    await page.close();
  });

  test('errors are the program\'s lines, marked and announced', async () => {
    const page = await freshPage();
    const report = page.getByRole('region', { name: 'Report' });
    for (const argument of ['10.0.0.1/255.0.255.0', '1.2.3.4/40', 'x']) {
      await enter(page, argument, false);
      assert.deepEqual(await shownReport(page), nativeOutput([argument]));
      assert.match(await report.getAttribute('class'), /\berror\b/);
      assert.equal(await report.getAttribute('aria-live'), 'polite');
      assert.equal(await page.getByRole('table').count(), 0, 'no facts for a refused input');
    }
    await enter(page, '', false);
    assert.match(await report.textContent(), /Usage: > quorlin/);
    assert.doesNotMatch(await report.getAttribute('class') || '', /\berror\b/);
    await enter(page, '10.0.0.1/8', false);
    assert.doesNotMatch(await report.getAttribute('class') || '', /\berror\b/);
    await page.close();
  });

  test('works from file:// as well', async () => {
    const page = await freshPage(`${fileUrl}#a=10.9.8.7%2F20`);
    assert.deepEqual(await shownReport(page), nativeOutput(['10.9.8.7/20']));
    await page.close();
  });
});

describe('loading', () => {
  // The page's own scripts that a page reads: quorlin.js, and the module in quorlin.wasm.js,
  // whether the page is served or comes from file:// (which may not fetch); never quorlin.wasm.
  async function loaded(url, prepare) {
    const page = await watchedPage(context, problems);
    const read = [];
    page.on('request', (r) => read.push(new URL(r.url()).pathname.split('/').pop()));
    if (prepare) await prepare(page);
    await openPage(page, `${url}#a=10.9.8.7%2F20`);
    assert.deepEqual(await shownReport(page), nativeOutput(['10.9.8.7/20']));
    await page.close();
    return read.filter((name) => name.startsWith('quorlin')).sort();
  }

  test('a served page and one from file:// take the module from quorlin.wasm.js', async () => {
    assert.deepEqual(await loaded(server.url), ['quorlin.js', 'quorlin.wasm.js']);
    assert.deepEqual(await loaded(fileUrl), ['quorlin.js', 'quorlin.wasm.js']);
  });

  test('a browser without Uint8Array.fromBase64 decodes the module with atob', async () => {
    assert.deepEqual(await loaded(server.url, (page) => page.addInitScript(() => {
      delete Uint8Array.fromBase64;
    })), ['quorlin.js', 'quorlin.wasm.js']);
  });

  test('a module that is missing or broken is reported in place of the report', async () => {
    for (const [what, answer, expected] of [
      ['missing', { status: 404, body: 'not here' },
        /^The page could not load quorlin: .*quorlin\.wasm\.js did not load/],
      ['no module', { contentType: 'text/javascript', body: "var quorlinWasm = 'AGFzbQ==';" },
        /^The page could not load quorlin: CompileError/],
      ['no base64', { contentType: 'text/javascript', body: "var quorlinWasm = '%%';" },
        /^The page could not load quorlin: \w*Error/],
    ]) {
      const seen = [];
      const page = await watchedPage(context, seen);
      await page.route('**/quorlin.wasm.js', (route) => route.fulfill(answer));
      await openPage(page, `${server.url}#a=10.9.8.7%2F20`);
      const report = page.getByRole('region', { name: 'Report' });
      assert.match(await report.textContent(), expected, what);
      assert.ok(await report.evaluate((e) => e.classList.contains('error')), what);
      // Nothing but the browser's own note of the missing file.
      assert.deepEqual(seen.filter((p) => !/404/.test(p)), [], what);
      await page.close();
    }
  });

  test('the ZIP holds all the page needs: unpacked, it works from file://', async () => {
    const zip = readdirSync(webDir).find((name) => /^quorlin-.*-web\.zip$/.test(name));
    assert.ok(zip, `no quorlin-<version>-web.zip in ${webDir}`);
    const unpacked = mkdtempSync(join(tmpdir(), 'quorlin-web-'));
    try {
      const unzip = spawnSync('cmake', ['-E', 'tar', 'xf', join(webDir, zip)], { cwd: unpacked });
      assert.equal(unzip.status, 0, String(unzip.stderr));
      assert.deepEqual(await loaded(pathToFileURL(join(unpacked, 'index.html')).href),
        ['quorlin.js', 'quorlin.wasm.js']);
    } finally {
      rmSync(unpacked, { recursive: true, force: true });
    }
  });
});

describe('the facts and the picture', () => {
  test('the table holds the calculator\'s facts', async () => {
    const page = await freshPage();
    const facts = async () => Object.fromEntries(await page.getByRole('table').locator('tr')
      .evaluateAll((rows) => rows.map((r) => [r.cells[0].textContent, r.cells[1].textContent])));
    await enter(page, '192.168.1.77/26', false);
    assert.deepEqual(await facts(), {
      'Network': '192.168.1.64/26', 'Mask': '255.255.255.192', 'First usable': '192.168.1.65',
      'Last usable': '192.168.1.126', 'Broadcast': '192.168.1.127', 'Addresses': '64',
      'Usable': '62', 'Class': 'C', 'Public or private': 'Private', 'Point-to-point': 'No',
    });
    await enter(page, '8.8.4.4/31', false);
    const f = await facts();
    assert.equal(f['Point-to-point'], 'Yes (RFC 3021)');
    assert.equal(f['Usable'], '2');
    assert.equal(f['Public or private'], 'Public');
    assert.equal(f['Class'], 'A');
    // The bits: 31 network bits and 1 host bit in each row, octets marked.
    const bitsOf = (kind) => page.locator(`#bits .bit.${kind}`)
      .evaluateAll((runs) => runs.map((r) => r.textContent).join(''));
    assert.equal(await bitsOf('net'), ('00001000' + '00001000' + '00000100' + '00000100')
      .slice(0, 31) + '1'.repeat(31));
    assert.equal(await bitsOf('host'), '00');
    assert.equal(await page.locator('#bits .octet').count(), 8);
    assert.match(await page.getByRole('img', { name: /within 8\.8\.0\.0\/16/ }).first()
      .getAttribute('aria-label'), /8\.8\.4\.4\/31 within 8\.8\.0\.0\/16/);
    await page.close();
  });
});

describe('the address list', () => {
  async function listRows(page) {
    return page.getByRole('list', { name: 'Address list' }).getByRole('listitem')
      .evaluateAll((rows) => rows.map((r) => r.textContent));
  }
  async function scrollToEnd(page) {
    await page.getByRole('list', { name: 'Address list' })
      .evaluate((l) => { l.scrollTop = l.scrollHeight; l.dispatchEvent(new Event('scroll')); });
  }

  for (const [argument, count, first, last] of [
    ['192.168.1.1/24', 255, '192.168.1.1', '192.168.1.255'],
    ['10.20.30.40/16', 65535, '10.20.0.1', '10.20.255.255'],
  ]) {
    test(`of ${argument}: ${count} rows, only those in sight in the page`, async () => {
      const page = await freshPage();
      await enter(page, argument, false);
      assert.match(await page.locator('#list-count').textContent(),
        new RegExp(`^${count.toLocaleString('en')} addresses`));
      await scrollToList(page);
      let rows = await listRows(page);
      assert.equal(rows[0], `1${first}`);
      assert.ok(rows.length < 40, `${rows.length} rows in the page`);
      await scrollToEnd(page);
      await page.waitForFunction((n) => [...document.querySelectorAll('#list .row')]
        .some((r) => r.getAttribute('aria-posinset') === String(n)), count);
      rows = await listRows(page);
      assert.equal(rows.at(-1), `${count}${last}`);
      assert.ok(rows.length < 40, `${rows.length} rows in the page`);
      await page.close();
    });
  }

  test('out of sight, it shows no rows of an earlier network, and draws them when in sight',
    async () => {
      const page = await freshPage();
      await page.setViewportSize({ width: 900, height: 300 });
      const list = page.getByRole('list', { name: 'Address list' });
      const firstRow = () => page.evaluate(() =>
        document.querySelector('#list .row:not([hidden])')?.textContent);
      await enter(page, '192.168.1.1/24', false);
      await scrollToList(page);
      assert.equal(await firstRow(), '1192.168.1.1');
      // Far from sight again, the next network leaves the rows hidden, not stale.
      await page.evaluate(() => window.scrollTo(0, 0));
      await twoFrames(page);
      await enter(page, '10.20.30.40/16', false);
      assert.equal(await list.getByRole('listitem').count(), 0);
      assert.match(await page.locator('#list-count').textContent(), /^65,535 addresses/);
      await scrollToList(page);
      assert.equal(await firstRow(), '110.20.0.1');
      assert.equal(await list.getByRole('listitem').first().getAttribute('aria-setsize'),
        '65535');
      await page.close();
    });

  test('a printed page shows the rows of a list out of sight', async () => {
    const page = await freshPage(`${server.url}#a=10.0.0.1%2F24`);
    await page.setViewportSize({ width: 900, height: 300 });
    await twoFrames(page);
    await page.pdf({ path: join(shotDir, 'printed.pdf') });
    assert.equal(await page.getByRole('list', { name: 'Address list' }).getByRole('listitem')
      .first().textContent(), '110.0.0.1');
    await page.close();
  });

  test('larger networks give their count and why there is no list', async () => {
    const page = await freshPage();
    await enter(page, '10.0.0.1/15', false);
    assert.match(await page.locator('#list-count').textContent(),
      /^131,072 addresses\. The list is shown for networks of \/16 and smaller/);
    assert.equal(await page.getByRole('list', { name: 'Address list' }).isVisible(), false);
    await page.close();
  });
});

describe('the URL fragment', () => {
  test('is read at load, follows the input, and back and forward walk through it', async () => {
    const page = await freshPage(`${server.url}#a=10.1.1.1%2F8&b=1`);
    assert.equal(await page.getByLabel('Address', { exact: true }).inputValue(), '10.1.1.1/8');
    assert.equal(await page.getByLabel('Binary layout').isChecked(), true);
    assert.deepEqual(await shownReport(page), nativeOutput(['10.1.1.1/8', '-b']));
    await page.getByLabel('Binary layout').uncheck();
    await page.getByLabel('Address', { exact: true }).fill('172.16.1.1/12');
    await page.waitForFunction(() => location.hash === '#a=172.16.1.1%2F12');
    await page.getByLabel('Address', { exact: true }).fill('1.2.3.4/40');
    await page.waitForFunction(() => location.hash === '#a=1.2.3.4%2F40');
    await page.goBack();
    await page.waitForFunction(() => document.getElementById('address').value === '172.16.1.1/12');
    assert.deepEqual(await shownReport(page), nativeOutput(['172.16.1.1/12']));
    await page.goBack();
    await page.waitForFunction(() => document.getElementById('address').value === '10.1.1.1/8');
    assert.equal(await page.getByLabel('Binary layout').isChecked(), true);
    await page.goForward();
    await page.waitForFunction(() => document.getElementById('address').value === '172.16.1.1/12');
    await page.evaluate(() => { location.hash = '#a=9.9.9.9'; });
    await page.waitForFunction(() => document.getElementById('address').value === '9.9.9.9');
    assert.deepEqual(await shownReport(page), nativeOutput(['9.9.9.9']));
    await page.close();
  });
});

describe('use', () => {
  test('the copy button copies the report\'s bytes', async () => {
    const page = await freshPage();
    await enter(page, '192.168.1.1/24', true);
    await page.getByRole('button', { name: 'Copy report' }).click();
    await page.getByText('Copied.').waitFor();
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.deepEqual(Buffer.from(copied, 'utf8'), nativeOutput(['192.168.1.1/24', '-b']));
    await page.close();
  });

  test('works by keyboard alone', async () => {
    const page = await freshPage();
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'address');
    await page.keyboard.type('10.0.0.1/30');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'binary');
    await page.keyboard.press('Space');
    assert.deepEqual(await shownReport(page), nativeOutput(['10.0.0.1/30', '-b']));
    await page.close();
  });

  test('survives hostile input without errors', async () => {
    const page = await freshPage();
    for (const argument of ['x'.repeat(4096), '\u0000/24', '%', '#a=1', '/', '//', '1'.repeat(300),
      '\uD83D\uDE00/8', '<b>1.2.3.4</b>/8', '-b', '-p']) {
      await enter(page, argument, false);
      const expected = nativeOutput([argument.replace(/\u0000.*/, '')]);
      if (!argument.includes('\u0000')) assert.deepEqual(await shownReport(page), expected);
      assert.notEqual((await shownReport(page)).length, 0);
    }
    await page.close();
  });

  test('screenshots: a report, the binary layout, an error, 320 px dark', async () => {
    const page = await freshPage();
    await enter(page, '192.168.1.1/24', false);
    await page.screenshot({ path: join(shotDir, 'report.png'), fullPage: true });
    await enter(page, '10.1.2.3/30', true);
    await page.screenshot({ path: join(shotDir, 'binary.png'), fullPage: true });
    await enter(page, '10.0.0.1/255.0.255.0', false);
    await page.screenshot({ path: join(shotDir, 'error.png'), fullPage: true });
    await page.close();
    const narrow = await browser.newContext({ viewport: { width: 320, height: 800 },
      colorScheme: 'dark' });
    const small = await watchedPage(narrow, problems);
    await openPage(small, `${server.url}#a=192.168.1.1%2F24&b=1`);
    const overflow = await small.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(overflow <= 320, `the page is ${overflow} px wide at 320 px`);
    await scrollToList(small);
    await small.screenshot({ path: join(shotDir, 'narrow-dark.png'), fullPage: true });
    await narrow.close();
  });
});
