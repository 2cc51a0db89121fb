// SPDX-License-Identifier: MIT
// The page in Chromium: its report against the native program byte for byte, typing, the
// checkbox, the URL fragment and history, the address list, the copy buttons, keyboard use,
// what a screen reader hears, axe-core's rules at three widths, light and dark, the planner's
// hooks, and screenshots of its looks. Any page error, console error or outside request fails.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  closeSession, fileUrl, nativeOutput, openPage, openSession, shotDir, shownReport, twoFrames,
  watchedPage, webDir,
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
  ({ browser, server, context } = await openSession({ width: 900, height: 900 }));
});

after(async () => {
  await closeSession({ browser, server, context });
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

  test('errors are the program\'s lines, marked, and the field invalid', async () => {
    const page = await freshPage();
    const report = page.getByRole('region', { name: 'Report' });
    const field = page.getByLabel('Address', { exact: true });
    for (const argument of ['10.0.0.1/255.0.255.0', '1.2.3.4/40', 'x']) {
      await enter(page, argument, false);
      assert.deepEqual(await shownReport(page), nativeOutput([argument]));
      assert.match(await report.getAttribute('class'), /\berror\b/);
      assert.equal(await field.getAttribute('aria-invalid'), 'true', argument);
      assert.equal(await page.getByRole('table').count(), 0, 'no facts for a refused input');
    }
    await enter(page, '', false);
    assert.match(await report.textContent(), /Usage: > quorlin/);
    assert.doesNotMatch(await report.getAttribute('class') || '', /\berror\b/);
    assert.equal(await field.getAttribute('aria-invalid'), 'false');
    await enter(page, '10.0.0.1/8', false);
    assert.doesNotMatch(await report.getAttribute('class') || '', /\berror\b/);
    assert.equal(await field.getAttribute('aria-invalid'), 'false');
    await page.close();
  });

  test('a screen reader hears the outcome once typing pauses, not every keystroke', async () => {
    const page = await freshPage();
    const status = page.getByRole('status');
    // The report itself is no live region: it changes with every keystroke.
    assert.equal(await page.getByRole('region', { name: 'Report' }).getAttribute('aria-live'),
      null);
    await page.evaluate(() => {
      window.heard = [];
      const live = document.querySelector('[role=status]');
      new MutationObserver(() => window.heard.push(live.textContent))
        .observe(live, { childList: true, characterData: true, subtree: true });
    });
    const field = page.getByLabel('Address', { exact: true });
    await field.fill('');
    await field.pressSequentially('192.168.1.1/24', { delay: 40 });
    await page.waitForFunction(() => window.heard.length > 0);
    await page.waitForTimeout(1000);
    assert.deepEqual(await page.evaluate(() => window.heard),
      ['192.168.1.0/24: 254 addresses usable, from 192.168.1.1 to 192.168.1.254.']);
    await field.fill('10.0.0.1/255.0.255.0');
    await page.waitForFunction(() => window.heard.length > 1);
    assert.equal(await status.textContent(), 'EIdException: Invalid network mask.');
    await page.close();
  });

  // Nothing of a report is out of reach on a phone: its lines fit the box, or the box scrolls
  // sideways and says so; errors and the usage screen wrap. The bytes stay the program's.
  for (const width of [320, 390]) {
    test(`at ${width} px every line is in reach, or the box says there is more`, async () => {
      const narrow = await browser.newContext({ viewport: { width, height: 800 } });
      const page = await watchedPage(narrow, problems);
      await openPage(page, server.url);
      const report = page.getByRole('region', { name: 'Report' });
      const more = page.getByText('The report is wider than the screen');
      const box = () => report.evaluate((r) => ({ wide: r.scrollWidth > r.clientWidth,
        scrolls: getComputedStyle(r).overflowX === 'auto' }));
      for (const [argument, binary, wraps] of [
        ['192.168.1.1/24', true, false], ['', false, true], ['10.0.0.1/255.0.255.0', false, true],
        ['x'.repeat(200), false, true], ['1.2.3.4/33', true, true], ['10.1.2.3/30', false, true],
      ]) {
        await enter(page, argument, binary);
        await twoFrames(page);
        const what = `${argument.slice(0, 20)} ${binary ? '-b' : ''}`;
        assert.deepEqual(await shownReport(page),
          nativeOutput(binary ? [argument, '-b'] : [argument]), what);
        const { wide, scrolls } = await box();
        if (wraps) assert.equal(wide, false, `${what}: lines past the box`);
        assert.equal(await more.isVisible(), wide, `${what}: the sign of more`);
        if (wide) assert.ok(scrolls, `${what}: a wide report scrolls`);
      }
      await narrow.close();
    });
  }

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

  // The page's policy stops Chromium's look-ahead fetching; its preload links make up for it.
  test('the page\'s files are asked for before the module\'s script blocks the parser',
    async () => {
      const page = await freshPage(`${server.url}#a=10.9.8.7%2F20`);
      const start = Object.fromEntries(await page.evaluate(() => performance
        .getEntriesByType('resource').map((e) => [e.name.split('/').pop(), e.startTime])));
      for (const file of ['compile.js', 'page.css', 'quorlin.js']) {
        assert.ok(start[file] <= start['quorlin.wasm.js'], `${file}: ${JSON.stringify(start)}`);
      }
      await page.close();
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
    const facts = async () => Object.fromEntries(await page.getByRole('table', { name: 'Facts' })
      .locator('tr')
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

  test('beside the report, the other forms of the network, each with its copy button',
    async () => {
      const page = await freshPage();
      await enter(page, '192.168.1.77/26', false);
      const forms = page.getByRole('table', { name: 'Other forms' });
      const shownForms = () => forms.locator('tr').evaluateAll((rows) => rows.filter((r) => !r.hidden)
        .map((r) => [r.cells[0].textContent, r.cells[1].querySelector('span').textContent]));
      const values = await shownForms();
      // A /26 is no zone of its own: its RFC 2317 name, and the zone that holds it.
      assert.deepEqual(Object.fromEntries(values), {
        'Wildcard mask': '0.0.0.63',
        'Address in hexadecimal': '0xC0A8014D', 'Network in hexadecimal': '0xC0A80140',
        'Address as an integer': '3232235853', 'Network as an integer': '3232235840',
        'Reverse-DNS zone (RFC 2317)': '64/26.1.168.192.in-addr.arpa',
        'Enclosing reverse-DNS zone': '1.168.192.in-addr.arpa',
      });
      for (const [argument, zones] of [
        ['10.0.200.1/17', { 'Reverse-DNS zones':
          '128.0.10.in-addr.arpa – 255.0.10.in-addr.arpa (128 zones)',
        'Enclosing reverse-DNS zone': '0.10.in-addr.arpa' }],
        ['10.0.200.1/24', { 'Reverse-DNS zone': '200.0.10.in-addr.arpa' }],
      ]) {
        await enter(page, argument, false);
        assert.deepEqual(Object.fromEntries((await shownForms()).filter(([name]) =>
          /reverse/i.test(name))), zones, argument);
      }
      await enter(page, '192.168.1.77/26', false);
      // Never in the report itself, whose bytes stay the program's.
      assert.deepEqual(await shownReport(page), nativeOutput(['192.168.1.77/26']));
      for (const [name, value] of values) {
        const button = page.getByRole('button', { name: `Copy ${name.toLowerCase()}` });
        await button.focus();
        await page.keyboard.press('Enter');
        await page.getByText(`Copied ${value}.`).waitFor();
        assert.equal(await page.evaluate(() => navigator.clipboard.readText()), value, name);
      }
      await enter(page, '192.168.1.77/25', false);
      assert.equal(await page.getByText(/^Copied /).count(), 0);
      await page.close();
    });

  test('the network is placed in the network around it, never in itself', async () => {
    const page = await freshPage();
    for (const [argument, text] of [
      ['10.0.0.1/8', '10.0.0.0/8 within all of IPv4 (0.0.0.0/0): 0.39% of it, from 3.91%.'],
      ['10.1.2.3/16', '10.1.0.0/16 within 10.0.0.0/8: 0.39% of it, from 0.39%.'],
      ['10.1.200.3/17', '10.1.128.0/17 within 10.1.0.0/16: 50% of it, from 50%.'],
      ['128.0.0.1/1', '128.0.0.0/1 within all of IPv4 (0.0.0.0/0): 50% of it, from 50%.'],
      ['1.2.3.4/0.0.0.0', '0.0.0.0/0 is all of IPv4.'],
    ]) {
      await enter(page, argument, false);
      assert.equal(await page.locator('#where-text').textContent(), text);
    }
    await page.close();
  });

  test('the bits can be read on a phone: 12 px or more, all in view', async () => {
    for (const width of [320, 390]) {
      const narrow = await browser.newContext({ viewport: { width, height: 800 } });
      const page = await watchedPage(narrow, problems);
      await openPage(page, `${server.url}#a=172.20.133.77%2F21`);
      const bits = page.getByRole('img', { name: /21 network bits and 11 host bits/ });
      await bits.scrollIntoViewIfNeeded();
      const seen = await bits.evaluate((b) => ({
        sizes: [...b.querySelectorAll('.bit')].map((r) => parseFloat(getComputedStyle(r).fontSize)),
        right: Math.max(...[...b.querySelectorAll('.bit')].map((r) =>
          r.getBoundingClientRect().right)),
        wide: b.scrollWidth > b.clientWidth,
      }));
      assert.ok(Math.min(...seen.sizes) >= 12, `${width} px: bits of ${seen.sizes} px`);
      assert.ok(seen.right <= width, `${width} px: bits drawn up to ${seen.right} px`);
      assert.equal(seen.wide, false);
      await narrow.close();
    }
  });

  test('the tab\'s title names the subnet', async () => {
    const page = await freshPage();
    // Written once a frame, not once a keystroke.
    await enter(page, '192.168.1.77/26', false);
    await twoFrames(page);
    assert.equal(await page.title(), '192.168.1.64/26 — quorlin');
    await enter(page, '1.2.3.4/40', false);
    await twoFrames(page);
    assert.equal(await page.title(), 'quorlin — IPv4 subnet calculator');
    await page.close();
  });

  test('clearing the field after a network hides its facts, bits and list', async () => {
    const page = await freshPage();
    await enter(page, '10.0.0.1/24', false);
    await scrollToList(page);
    const parts = () => Promise.all([
      page.getByRole('table', { name: 'Facts' }).count(),
      page.getByRole('img', { name: /network bits/ }).count(),
      page.getByRole('list', { name: 'Address list' }).count(),
    ]);
    assert.deepEqual(await parts(), [1, 1, 1]);
    await enter(page, '', false);
    assert.deepEqual(await parts(), [0, 0, 0]);
    assert.match((await shownReport(page)).toString(), /Usage: > quorlin/);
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
    ['192.168.1.1/24', 254, '192.168.1.1', '192.168.1.254'],
    ['10.20.30.40/16', 65534, '10.20.0.1', '10.20.255.254'],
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

  test('out of sight, it holds the rows of the network shown, never of an earlier one',
    async () => {
      const page = await freshPage();
      await page.setViewportSize({ width: 900, height: 300 });
      const list = page.getByRole('list', { name: 'Address list' });
      const firstRow = () => page.evaluate(() =>
        document.querySelector('#list .row:not([hidden])')?.textContent);
      await enter(page, '192.168.1.1/24', false);
      await scrollToList(page);
      assert.equal(await firstRow(), '1192.168.1.1');
      await page.evaluate(() => window.scrollTo(0, 0));
      await twoFrames(page);
      // Far from sight, a screen reader finds the new network's rows; and the old ones are
      // never shown, not even before the new ones are drawn.
      const stale = await page.evaluate(() => {
        const field = document.getElementById('address');
        field.value = '10.20.30.40/16';
        field.dispatchEvent(new Event('input'));
        const rows = document.getElementById('list-rows');
        return !rows.hidden && rows.textContent.includes('192.168.1.');
      });
      assert.equal(stale, false);
      await page.waitForFunction(() => !document.getElementById('list-rows').hidden);
      assert.equal(await list.getByRole('listitem').first().textContent(), '110.20.0.1');
      assert.equal(await list.getByRole('listitem').first().getAttribute('aria-setsize'),
        '65534');
      assert.match(await page.locator('#list-count').textContent(), /^65,534 addresses/);
      assert.equal(await page.evaluate(() => window.scrollY), 0, 'the list is still out of sight');
      await page.close();
    });

  test('its count speaks of one address as one, and every focus ring is whole', async () => {
    const page = await freshPage();
    for (const argument of ['8.8.4.4/31', '8.8.4.4/32', '8.8.4.4/30']) {
      await enter(page, argument, false);
      assert.doesNotMatch(await page.locator('#list-count').textContent(), /\b1 addresses/);
    }
    await enter(page, '10.0.0.1/24', false);
    await scrollToList(page);
    // content-visibility clips what a section draws outside it: each ring must lie inside.
    const controls = page.locator('#network-parts section').locator('[tabindex="0"], button');
    for (let i = 0; i < await controls.count(); i++) {
      const control = controls.nth(i);
      if (!await control.isVisible()) continue;
      await control.focus();
      await page.keyboard.press('Shift+Tab');
      await page.keyboard.press('Tab');
      const fits = await control.evaluate((c) => {
        const style = getComputedStyle(c);
        const ring = parseFloat(style.outlineWidth) + parseFloat(style.outlineOffset);
        const r = c.getBoundingClientRect(), s = c.closest('section').getBoundingClientRect();
        return style.outlineStyle !== 'none' && r.left - ring >= s.left &&
          r.right + ring <= s.right && r.top - ring >= s.top && r.bottom + ring <= s.bottom;
      });
      assert.ok(fits, `the focus ring of ${await control.evaluate((c) => c.outerHTML.slice(0, 60))}`);
    }
    await page.close();
  });

  // The list holds what the report calls usable, from the first usable address on, where the
  // calculator's own list (the addresses after the network address) leaves out a /31's first
  // usable address and a /32's only one.
  for (const [argument, rows] of [
    ['8.8.4.4/31', ['8.8.4.4', '8.8.4.5']], ['8.8.4.4/32', ['8.8.4.4']],
  ]) {
    test(`of ${argument}: the report's usable addresses`, async () => {
      const page = await freshPage();
      await enter(page, argument, false);
      const report = (await shownReport(page)).toString();
      assert.ok(report.split('\r\n').some((line) => /^ First usable: \|/.test(line) &&
        line.trim().endsWith(rows[0])), report);
      assert.equal(await page.getByRole('list', { name: 'Address list' }).count(), 1, 'no list');
      await scrollToList(page);
      const listed = await page.getByRole('list', { name: 'Address list' }).getByRole('listitem')
        .evaluateAll((items) => items.map((r) => r.lastChild.textContent));
      assert.deepEqual(listed, rows);
      await page.close();
    });
  }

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

  test('a first visit greets with an example; an empty argument shows the usage screen',
    async () => {
      const page = await freshPage(server.url);
      assert.equal(await page.getByLabel('Address', { exact: true }).inputValue(),
        '192.168.1.1/24');
      assert.deepEqual(await shownReport(page), nativeOutput(['192.168.1.1/24']));
      await page.close();
      const empty = await freshPage(`${server.url}#a=`);
      assert.deepEqual(await shownReport(empty), nativeOutput(['']));
      await empty.close();
    });

  test('a bare fragment is the argument', async () => {
    for (const [fragment, argument] of [['10.0.0.1/8', '10.0.0.1/8'],
      ['10.0.0.1%2F255.0.0.0', '10.0.0.1/255.0.0.0'], ['1.2.3.4%', '1.2.3.4%']]) {
      const page = await freshPage(`${server.url}#${fragment}`);
      assert.equal(await page.getByLabel('Address', { exact: true }).inputValue(), argument);
      assert.deepEqual(await shownReport(page), nativeOutput([argument]), fragment);
      await page.close();
    }
  });

  test('a fragment is cut to what the field holds', async () => {
    const page = await freshPage(`${server.url}#a=${'7'.repeat(1 << 20)}`);
    const field = page.getByLabel('Address', { exact: true });
    assert.equal((await field.inputValue()).length, 4096);
    assert.deepEqual(await shownReport(page), nativeOutput(['7'.repeat(4096)]));
    await page.close();
  });

  test('a NUL in the argument is refused, not cut off', async () => {
    const page = await freshPage(`${server.url}#a=1.2.3.4%00%2F8`);
    const report = page.getByRole('region', { name: 'Report' });
    assert.match(await report.textContent(), /^The argument holds a NUL character \(U\+0000\)/);
    assert.match(await report.getAttribute('class'), /\berror\b/);
    assert.equal(await page.getByLabel('Address', { exact: true }).getAttribute('aria-invalid'),
      'true');
    assert.equal(await page.getByRole('table', { name: 'Facts' }).count(), 0);
    await twoFrames(page);
    assert.equal(await page.title(), 'quorlin — IPv4 subnet calculator');
    await page.close();
  });
});

describe('the planner\'s hooks', () => {
  // A planner that records what the page tells it and keeps one key of its own.
  const stubPlanner = () => {
    window.told = [];
    window.quorlinPlanner = {
      key: 'p=one',
      fragment() { return this.key; },
      fromFragment(params) { window.told.push(['fragment', params.toString()]); },
      networkChanged(facts) {
        window.told.push(['network', facts && `${facts.network}/${facts.prefix}`]);
      },
    };
  };

  test('hear of each network and of the fragment, and write their keys into it', async () => {
    const page = await watchedPage(context, problems);
    await page.addInitScript(stubPlanner);
    await openPage(page, `${server.url}#a=10.0.0.1%2F8&p=zz&m=aws`);
    await page.waitForFunction(() => window.told.length === 2);
    assert.deepEqual(await page.evaluate(() => window.told),
      [['network', '10.0.0.0/8'], ['fragment', 'a=10.0.0.1%2F8&p=zz&m=aws']]);
    await page.getByLabel('Address', { exact: true }).fill('1.2.3.4/40');
    await page.waitForFunction(() => location.hash === '#a=1.2.3.4%2F40&p=one');
    assert.deepEqual(await page.evaluate(() => window.told.at(-1)), ['network', null]);
    // A design's change is a history step at once.
    await page.evaluate(() => {
      window.quorlinPlanner.key = 'p=two';
      quorlinPage.remember({ now: true });
    });
    assert.equal(await page.evaluate(() => location.hash), '#a=1.2.3.4%2F40&p=two');
    await page.goBack();
    await page.waitForFunction(() => window.told.at(-1)[1] === 'a=1.2.3.4%2F40&p=one');
    await page.close();
  });

  test('showSubnet shows a subnet\'s report and facts under its caption until the input changes',
    async () => {
      const page = await freshPage(`${server.url}#a=10.0.0.1%2F16`);
      const text = nativeOutput(['10.0.128.0/17']).toString();
      await page.evaluate(() => quorlinPage.showSubnet('10.0.128.0/17', 'Report of 10.0.128.0/17'));
      assert.deepEqual(await shownReport(page), nativeOutput(['10.0.128.0/17']));
      await page.getByText('Report of 10.0.128.0/17').waitFor();
      await page.getByRole('button', { name: 'Copy report' }).click();
      await page.getByText('Copied.').waitFor();
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), text);
      // Binary layout keeps to the subnet; the next input is the field's again.
      await page.getByLabel('Binary layout').check();
      assert.deepEqual(await shownReport(page), nativeOutput(['10.0.128.0/17', '-b']));
      await page.getByText('Report of 10.0.128.0/17').waitFor();
      await page.getByLabel('Address', { exact: true }).fill('10.0.0.1/16');
      assert.deepEqual(await shownReport(page), nativeOutput(['10.0.0.1/16', '-b']));
      assert.equal(await page.getByText('Report of 10.0.128.0/17').isVisible(), false);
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
    await enter(page, '192.168.1.1/25', true);
    assert.equal(await page.getByText('Copied.').count(), 0, '"Copied." outlives its report');
    await page.close();
  });

  test('says what it needs where scripts do not run', async () => {
    const off = await browser.newContext({ javaScriptEnabled: false });
    const page = await off.newPage();
    await page.goto(server.url);
    // No locator waits here: Playwright's polling needs the page's scripts.
    const note = await page.locator('.noscript')
      .evaluate((n) => ({ text: n.textContent.replace(/\s+/g, ' '), box: n.getBoundingClientRect().height }));
    assert.match(note.text, /needs JavaScript and WebAssembly/);
    assert.ok(note.box > 0, 'the note is shown');
    await off.close();
  });

  test('runs under a Content-Security-Policy that refuses inline scripts', async () => {
    const page = await freshPage();
    const policy = await page.locator('meta[http-equiv="Content-Security-Policy"]')
      .getAttribute('content');
    for (const directive of ["default-src 'self'", "script-src 'self' 'wasm-unsafe-eval'",
      "style-src 'self'", "object-src 'none'", "base-uri 'none'", "form-action 'none'"]) {
      assert.ok(policy.includes(directive), directive);
    }
    await page.close();
    // In a page of its own, whose refusal the browser reports as an error.
    const seen = [];
    const other = await watchedPage(context, seen);
    await openPage(other, server.url);
    const ran = await other.evaluate(() => new Promise((done) => {
      document.addEventListener('securitypolicyviolation', () => done(window.inlineRan === 1));
      const script = document.createElement('script');
      script.textContent = 'window.inlineRan = 1';
      document.head.append(script);
    }));
    assert.equal(ran, false);
    await other.close();
  });

  test('works by keyboard alone', async () => {
    const page = await freshPage();
    const focused = () => page.evaluate(() => document.activeElement.id ||
      document.activeElement.getAttribute('aria-label'));
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'address');
    await page.keyboard.type('10.0.0.1/22');
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'binary');
    await page.keyboard.press('Space');
    assert.deepEqual(await shownReport(page), nativeOutput(['10.0.0.1/22', '-b']));
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'copy');
    await page.keyboard.press('Enter');
    await page.getByText('Copied.').waitFor();
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'report');
    // The report box scrolls by the arrow keys where it is wider than the screen.
    await page.setViewportSize({ width: 320, height: 700 });
    await twoFrames(page);
    await page.keyboard.press('ArrowRight');
    await page.waitForFunction(() => document.getElementById('report').scrollLeft > 0);
    await page.setViewportSize({ width: 900, height: 900 });
    // On through the copy buttons of the facts to the list, which scrolls by its keys.
    let steps = 0;
    while (await focused() !== 'list' && steps++ < 200) await page.keyboard.press('Tab');
    assert.equal(await focused(), 'list');
    await page.keyboard.press('End');
    await page.waitForFunction(() => [...document.querySelectorAll('#list .row')]
      .some((r) => r.getAttribute('aria-posinset') === '1022'));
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

  test('screenshots: a report, the binary layout, an error', async () => {
    const page = await freshPage();
    await enter(page, '192.168.1.1/24', false);
    await page.screenshot({ path: join(shotDir, 'report.png'), fullPage: true });
    await enter(page, '10.1.2.3/30', true);
    await page.screenshot({ path: join(shotDir, 'binary.png'), fullPage: true });
    await enter(page, '10.0.0.1/255.0.255.0', false);
    await page.screenshot({ path: join(shotDir, 'error.png'), fullPage: true });
    await page.close();
  });
});

// axe-core from node_modules, evaluated in the page (the page's policy refuses a script tag).
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'),
  'utf8');

describe('at 320, 390 and 1280 px, light and dark', () => {
  for (const width of [320, 390, 1280]) {
    for (const colorScheme of ['light', 'dark']) {
      test(`${width} px ${colorScheme}: no axe-core violation, nothing wider than the screen`,
        async () => {
          const shaped = await browser.newContext({ viewport: { width, height: 800 },
            colorScheme });
          const page = await watchedPage(shaped, problems);
          const violations = async (what) => {
            await page.evaluate(`${axeSource}; true`);
            const found = await page.evaluate(() => axe.run(document,
              { resultTypes: ['violations'] }).then((r) => r.violations.map((v) =>
              `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`)));
            assert.deepEqual(found, [], what);
          };
          await openPage(page, `${server.url}#a=192.168.1.1%2F24&b=1`);
          const overflow = await page.evaluate(() => document.documentElement.scrollWidth);
          assert.ok(overflow <= width, `the page is ${overflow} px wide at ${width} px`);
          await scrollToList(page);
          await page.getByRole('list', { name: 'Address list' }).focus();
          await violations('a report');
          await page.screenshot({ path: join(shotDir, `page-${width}-${colorScheme}.png`),
            fullPage: true });
          await page.evaluate(() => window.scrollTo(0, 0));
          await enter(page, '10.0.0.1/255.0.255.0', false);
          await violations('an error');
          await page.screenshot({ path: join(shotDir, `error-${width}-${colorScheme}.png`) });
          await shaped.close();
        });
    }
  }
});
