// SPDX-License-Identifier: MIT
// The planner in Chromium, by the accessible names people and screen readers use: splits and
// joins, the bulk split, find, a subnet's report against the native program, notes and
// colours through splits and joins, the link in a fresh tab and history, the JSON of the other
// planner both ways (hostile files and notes included), the CSV, the reserve modes, keyboard
// use, axe-core at three widths in light and dark, and screenshots. Any page error, console
// error or request outside the page's own files fails.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  closeSession, nativeOutput, openPage, openSession, shotDir, shownReport, twoFrames, watchedPage,
} from './support.mjs';

const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

let browser, server, context;
const problems = [];

before(async () => {
  ({ browser, server, context } = await openSession({ width: 1280, height: 1000 }));
});

after(async () => {
  await closeSession({ browser, server, context });
  assert.deepEqual(problems.filter((p) => !/^request outside the page: blob:http:\/\/127\.0\.0\.1/
    .test(p)), [], 'the page raised errors or made outside requests');
});

// Splits every subnet of the plan shown to Length (the field's text) with the button.
async function splitAll(page, length) {
  await page.getByLabel('Split every subnet to').fill(length);
  await button(page, 'Split all').click();
}

async function planFor(hash, ctx = context) {
  const page = await watchedPage(ctx, problems);
  await openPage(page, `${server.url}#${hash}`);
  await page.getByRole('table', { name: 'Plan' }).waitFor();
  return page;
}

const button = (page, name) => page.getByRole('button', { name, exact: true });
const row = (page, subnet) => page.getByRole('row', { name: subnet, exact: true });
const alertText = (page) => page.getByRole('alert').textContent();

// The rows in the page, each as [subnet, addresses, usable, hosts, note].
function shownRows(page) {
  return page.getByRole('table', { name: 'Plan' }).getByRole('row').evaluateAll((rows) => rows
    .filter((r) => r.getAttribute('aria-rowindex') !== '1')
    .map((r) => {
      const cells = [...r.querySelectorAll('[role=cell]')];
      return [r.getAttribute('aria-label'), cells[1].textContent, cells[2].textContent,
        cells[3].textContent, cells[4].querySelector('textarea').value];
    }));
}
const subnetsShown = async (page) => (await shownRows(page)).map((r) => r[0]);
const rowCount = (page) => page.getByRole('table', { name: 'Plan' }).getAttribute('aria-rowcount');

async function downloaded(page, click) {
  const [download] = await Promise.all([page.waitForEvent('download'), click()]);
  return { name: download.suggestedFilename(), text: readFileSync(await download.path(), 'utf8') };
}

describe('splits and joins', () => {
  test('down to /32 and back up; a /32 says why it has no Split, no Join at the base', async () => {
    const page = await planFor('a=192.168.1.0%2F29');
    assert.deepEqual(await shownRows(page),
      [['192.168.1.0/29', '192.168.1.0 – 192.168.1.7', '192.168.1.1 – 192.168.1.6', '6', '']]);
    assert.equal(await button(page, 'Join 192.168.1.0/28').count(), 0);
    for (const subnet of ['192.168.1.0/29', '192.168.1.0/30', '192.168.1.0/31']) {
      await button(page, `Split ${subnet}`).click();
    }
    assert.deepEqual(await shownRows(page), [
      ['192.168.1.0/32', '192.168.1.0', '192.168.1.0', '1', ''],
      ['192.168.1.1/32', '192.168.1.1', '192.168.1.1', '1', ''],
      ['192.168.1.2/31', '192.168.1.2 – 192.168.1.3', '192.168.1.2 – 192.168.1.3', '2', ''],
      ['192.168.1.4/30', '192.168.1.4 – 192.168.1.7', '192.168.1.5 – 192.168.1.6', '2', ''],
    ]);
    assert.equal(await rowCount(page), '5');
    // A subnet at its smallest says why on its Split, and when that is pressed.
    const atSmallest = button(page, 'Split 192.168.1.1/32');
    assert.equal(await atSmallest.getAttribute('aria-disabled'), 'true');
    assert.equal(await atSmallest.getAttribute('title'), 'A /32 is a single address.');
    await atSmallest.focus();
    await page.keyboard.press('Enter');
    assert.equal(await alertText(page), 'A /32 is a single address.');
    assert.equal(await rowCount(page), '5');
    // Join names the network the join makes: the row's subnet one bit shorter.
    await button(page, 'Join 192.168.1.0/31').first().click();
    assert.deepEqual(await subnetsShown(page), ['192.168.1.0/31', '192.168.1.2/31', '192.168.1.4/30']);
    // Joining the /30's parent takes every subnet inside it.
    await row(page, '192.168.1.4/30').getByRole('button', { name: 'Join 192.168.1.0/29' }).click();
    assert.deepEqual(await subnetsShown(page), ['192.168.1.0/29']);
    assert.equal(await rowCount(page), '2');
    await page.close();
  });

  test('Split all: a /8 into 65,536 /24s, drawn only near sight', async () => {
    const page = await planFor('a=10.0.0.0%2F8');
    await splitAll(page, '/24');
    assert.equal(await rowCount(page), '65537');
    const shown = await subnetsShown(page);
    assert.equal(shown[0], '10.0.0.0/24');
    assert.ok(shown.length < 40, `${shown.length} rows in the page`);
    // Refusals say why and leave the plan; a split all that changes nothing says so.
    for (const [typed, said] of [['x', /such as \/24/], ['33', /33/]]) {
      await splitAll(page, typed);
      assert.match(await alertText(page), said, typed);
      assert.equal(await rowCount(page), '65537');
    }
    for (const typed of ['/7', '24']) {
      await splitAll(page, typed);
      assert.match(await page.getByRole('status').filter({ hasText: 'Nothing to split' })
        .textContent(), new RegExp(`already /${typed.replace('/', '')} or longer`), typed);
      assert.equal(await rowCount(page), '65537');
    }
    // Scrolled to the end, the last subnet is there.
    await page.locator('#plan-scroll').evaluate((s) => { s.scrollTop = s.scrollHeight; });
    await page.waitForFunction(() => document.querySelector('[role=row][aria-label="10.255.255.0/24"]'));
    assert.equal(await row(page, '10.255.255.0/24').getAttribute('aria-rowindex'), '65537');
    await page.close();
  });

  test('16,777,216 subnets scroll as 16 do: find reaches the last', async () => {
    const page = await planFor('a=10.0.0.0%2F8');
    await page.getByLabel('Split every subnet to').fill('32');
    await page.getByLabel('Split every subnet to').press('Enter');
    assert.equal(await rowCount(page), '16777217');
    assert.ok((await subnetsShown(page)).length < 40);
    await page.getByLabel('Find address').fill('10.255.255.255');
    await page.getByLabel('Find address').press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')),
      '10.255.255.255/32');
    await page.close();
  });
});

describe('find', () => {
  test('Enter moves the focus to the row of the subnet that holds the address', async () => {
    const page = await planFor('a=172.16.0.0%2F12');
    await splitAll(page, '20');
    const find = page.getByLabel('Find address');
    await find.fill('172.31.200.7');
    await find.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')),
      '172.31.192.0/20');
    assert.ok(await row(page, '172.31.192.0/20').isVisible());
    for (const [typed, said] of [['10.0.0.1', /10\.0\.0\.1 lies outside 172\.16\.0\.0\/12/],
      ['300.1.1.1', /does not translate into a valid IP/], ['', /Type an address/]]) {
      await find.fill(typed);
      await find.press('Enter');
      assert.match(await alertText(page), said, typed);
    }
    await page.close();
  });
});

describe('reports', () => {
  test('a subnet\'s report is the program\'s, byte for byte, and says which subnet', async () => {
    const page = await planFor('a=10.0.0.0%2F16');
    await button(page, 'Split 10.0.0.0/16').click();
    await button(page, 'Report 10.0.128.0/17').click();
    assert.deepEqual(await shownReport(page), nativeOutput(['10.0.128.0/17']));
    await page.getByText('Report of 10.0.128.0/17').first().waitFor();
    await page.getByLabel('Binary layout').check();
    await button(page, 'Report 10.0.0.0/17').click();
    assert.deepEqual(await shownReport(page), nativeOutput(['10.0.0.0/17', '-b']));
    assert.deepEqual(await subnetsShown(page), ['10.0.0.0/17', '10.0.128.0/17'], 'plan unchanged');
    await page.close();
  });
});

describe('notes and colours', () => {
  test('a split copies them to both halves; a join keeps only what all had', async () => {
    const page = await planFor('a=10.0.0.0%2F16');
    await page.getByLabel('Note 10.0.0.0/16', { exact: true }).fill('campus');
    await page.getByLabel('Colour 10.0.0.0/16').selectOption({ label: 'Green' });
    await button(page, 'Split 10.0.0.0/16').click();
    await button(page, 'Split 10.0.128.0/17').click();
    assert.deepEqual((await shownRows(page)).map((r) => r[4]), ['campus', 'campus', 'campus']);
    assert.equal(await page.getByLabel('Colour 10.0.192.0/18').inputValue(), '#caffbf');
    await page.getByLabel('Note 10.0.192.0/18').fill('lab');
    await row(page, '10.0.128.0/18').getByRole('button', { name: 'Join 10.0.128.0/17' }).click();
    // Notes differed: neither note nor colour is kept, and the page says so and how to undo it.
    assert.equal(await page.getByLabel('Note 10.0.128.0/17').inputValue(), '');
    assert.equal(await page.getByLabel('Colour 10.0.128.0/17').inputValue(), '');
    await page.getByText(/^Joined 10\.0\.128\.0\/17: .*Back brings them back\.$/).waitFor();
    await page.getByLabel('Note 10.0.128.0/17').fill('campus');
    await page.getByLabel('Colour 10.0.128.0/17').selectOption({ label: 'Green' });
    await row(page, '10.0.0.0/17').getByRole('button', { name: 'Join 10.0.0.0/16' }).click();
    assert.equal(await page.getByLabel('Note 10.0.0.0/16').inputValue(), 'campus');
    await page.close();
  });

  test('Split all copies a note to every part', async () => {
    const page = await planFor('a=10.0.0.0%2F22');
    await page.getByLabel('Note 10.0.0.0/22').fill('dmz');
    await splitAll(page, '24');
    assert.deepEqual((await shownRows(page)).map((r) => r[4]), ['dmz', 'dmz', 'dmz', 'dmz']);
    await page.close();
  });
});

describe('the link and history', () => {
  test('opens the same design in a fresh tab; a /8 in /24s links in under 2,000 characters',
    async () => {
      const page = await planFor('a=10.0.0.0%2F8');
      await splitAll(page, '24');
      await page.getByLabel('Reserved addresses').selectOption({ label: 'Azure' });
      await page.getByLabel('Note 10.0.1.0/24').fill('web & <db>, "ü"');
      await page.getByLabel('Colour 10.0.2.0/24').selectOption({ label: 'Cyan' });
      await button(page, 'Split 10.0.3.0/24').click();
      await button(page, 'Copy link').click();
      await page.getByText('Link copied.').waitFor();
      await page.waitForFunction(() => /d=/.test(location.hash));
      const link = await page.evaluate(() => navigator.clipboard.readText());
      assert.equal(link, await page.evaluate(() => location.href));
      assert.ok(link.length < 2000, `${link.length} characters`);
      const rows = await shownRows(page);
      const fresh = await context.newPage();
      fresh.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
      await openPage(fresh, link);
      await fresh.getByRole('table', { name: 'Plan' }).waitFor();
      assert.deepEqual(await shownRows(fresh), rows);
      assert.equal(await rowCount(fresh), '65538');
      assert.equal(await fresh.getByLabel('Reserved addresses').inputValue(), '2');
      assert.equal(await fresh.getByLabel('Colour 10.0.2.0/24').inputValue(), '#9bf6ff');
      await fresh.close();
      await page.close();
    });

  test('a new network starts a new plan; Back brings the design back', async () => {
    const page = await planFor('a=10.0.0.0%2F16');
    await button(page, 'Split 10.0.0.0/16').click();
    await page.getByLabel('Note 10.0.0.0/17').fill('kept');
    await page.getByLabel('Address', { exact: true }).fill('192.168.0.0/24');
    await page.waitForFunction(() => location.hash === '#a=192.168.0.0%2F24');
    assert.deepEqual(await subnetsShown(page), ['192.168.0.0/24']);
    await page.goBack();
    await page.waitForFunction(() => document.getElementById('address').value === '10.0.0.0/16');
    await page.waitForFunction(() => document.querySelectorAll('#plan-rows [role=row]:not([hidden])').length === 2);
    assert.deepEqual((await shownRows(page)).map((r) => [r[0], r[4]]),
      [['10.0.0.0/17', 'kept'], ['10.0.128.0/17', '']]);
    await page.goBack();
    await page.waitForFunction(() => document.querySelectorAll('#plan-rows [role=row]:not([hidden])').length === 2 &&
      document.querySelector('#plan-rows textarea').value === '');
    await page.goBack();
    await page.waitForFunction(() => document.querySelectorAll('#plan-rows [role=row]:not([hidden])').length === 1);
    await page.goForward();
    await page.waitForFunction(() => document.querySelectorAll('#plan-rows [role=row]:not([hidden])').length === 2);
    await page.close();
  });

  test('a link whose plan or mode does not fit is refused with a message', async () => {
    for (const [hash, said] of [
      ['a=10.0.0.0%2F16&p=garbage', /link's plan was not taken/],
      ['a=10.0.0.0%2F30&m=aws', /link's mode was not taken/],
    ]) {
      const page = await planFor(hash);
      assert.match(await alertText(page), said, hash);
      assert.equal(await rowCount(page), '2');
      await page.close();
    }
  });
});

// The other planner's own shape: a mode, the subnets nested by splits, notes and colours.
const theirs = {
  config_version: '2', operating_mode: 'AWS', base_network: '10.0.0.0/16',
  subnets: { '10.0.0.0/16': {
    '10.0.0.0/17': { _note: 'web', _color: '#9bf6ff' },
    '10.0.128.0/17': { '10.0.128.0/18': {}, '10.0.192.0/18': { _note: 'db, "main"', _color: '#FFADAD' } },
  } },
};

describe('JSON and CSV', () => {
  test('a file in the other planner\'s shape comes in; the export gives it back', async () => {
    const page = await planFor('a=192.168.1.1%2F24');
    await page.getByLabel('Plan as JSON').fill(JSON.stringify(theirs));
    await button(page, 'Import JSON').click();
    await page.waitForFunction(() => document.getElementById('address').value === '10.0.0.0/16');
    assert.deepEqual(await shownReport(page), nativeOutput(['10.0.0.0/16']));
    assert.deepEqual(await shownRows(page), [
      ['10.0.0.0/17', '10.0.0.0 – 10.0.127.255', '10.0.0.4 – 10.0.127.254', '32,763', 'web'],
      ['10.0.128.0/18', '10.0.128.0 – 10.0.191.255', '10.0.128.4 – 10.0.191.254', '16,379', ''],
      ['10.0.192.0/18', '10.0.192.0 – 10.0.255.255', '10.0.192.4 – 10.0.255.254', '16,379',
        'db, "main"'],
    ]);
    assert.equal(await page.getByLabel('Reserved addresses').inputValue(), '1');
    const json = await downloaded(page, () => button(page, 'Export JSON').click());
    assert.equal(json.name, 'plan-10-0-0-0-16.json');
    const expected = structuredClone(theirs);
    expected.subnets['10.0.0.0/16']['10.0.128.0/17']['10.0.192.0/18']._color = '#ffadad';
    assert.deepEqual(JSON.parse(json.text), expected);
    assert.deepEqual(JSON.parse(await page.getByLabel('Plan as JSON').inputValue()), expected);
    // Back in, unchanged.
    await button(page, 'Import JSON').click();
    assert.deepEqual(JSON.parse((await downloaded(page, () => button(page, 'Export JSON').click()))
      .text), expected);
    await page.close();
  });

  test('CSV: a header line, one line a subnet, quoted as spreadsheets expect', async () => {
    const page = await planFor('a=10.0.0.0%2F30');
    // A note with a line break, and one a spreadsheet would run.
    await page.getByLabel('Plan as JSON').fill(JSON.stringify({ config_version: '2',
      subnets: { '10.0.0.0/30': { '10.0.0.0/31': { _note: 'a, "b"\nc' },
        '10.0.0.2/31': { _note: '=1+2', _color: '#ffadad' } } } }));
    await button(page, 'Import JSON').click();
    const csv = await downloaded(page, () => button(page, 'Export CSV').click());
    assert.equal(csv.name, 'plan-10-0-0-0-30.csv');
    assert.equal(csv.text, '\ufeffBase,Subnet,First address,Last address,First usable,' +
      'Last usable,Hosts,Mode,Note,Colour\r\n' +
      '10.0.0.0/30,10.0.0.0/31,10.0.0.0,10.0.0.1,10.0.0.0,10.0.0.1,2,Standard,"a, ""b""\nc",\r\n' +
      '10.0.0.0/30,10.0.0.2/31,10.0.0.2,10.0.0.3,10.0.0.2,10.0.0.3,2,Standard,\'=1+2,#ffadad\r\n');
    await page.close();
  });

  test('hostile notes stay text: no markup runs, in the table, the link or the JSON', async () => {
    const page = await planFor('a=10.0.0.0%2F24');
    const hostile = '<img src=x onerror="window.pwned=1"><script>window.pwned=2</script>';
    const file = structuredClone(theirs);
    file.base_network = '10.0.0.0/24';
    file.operating_mode = 'OCI';
    file.subnets = { '10.0.0.0/24': { '10.0.0.0/25': { _note: hostile, _color: '#000' },
      '10.0.0.128/25': { _note: '\u0000\u2028"}]' } } };
    await page.getByLabel('Plan as JSON').fill(JSON.stringify(file));
    await button(page, 'Import JSON').click();
    assert.equal(await page.getByLabel('Note 10.0.0.0/25').inputValue(), hostile);
    assert.equal(await page.getByLabel('Note 10.0.0.128/25').inputValue(), '\u0000\u2028"}]');
    const link = await page.evaluate(() => location.href);
    const fresh = await planFor(link.split('#')[1]);
    assert.equal(await fresh.getByLabel('Note 10.0.0.0/25').inputValue(), hostile);
    assert.equal(await fresh.evaluate(() => window.pwned), undefined);
    assert.equal(await fresh.locator('#planner img, #planner script').count(), 0);
    await fresh.close();
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    await page.close();
  });

  test('bad or hostile JSON is refused with a clear message, the design kept', async () => {
    const page = await planFor('a=10.0.0.0%2F16');
    await button(page, 'Split 10.0.0.0/16').click();
    const leaf = (extra) => JSON.stringify({ config_version: '2', base_network: '10.0.0.0/16',
      subnets: { '10.0.0.0/16': extra } });
    // Hostile nesting, where a note would be: refused as it starts, never a crash.
    const deep = '{"config_version":"2","base_network":"10.0.0.0/16","subnets":{"10.0.0.0/16":' +
      '{"_note":' + '['.repeat(100000) + ']'.repeat(100000) + '}}}';
    for (const [text, said] of [
      ['not json', /no JSON/],
      ['{"config_version": "1", "subnets": {"10.0.0.0/16": {}}}', /config_version is "1"/],
      ['{"subnets": {"10.0.0.0/16": {}}}', /no "config_version"/],
      [JSON.stringify({ ...theirs, operating_mode: 'GCP' }), /none of STANDARD, AWS, AZURE and OCI/],
      [leaf({ '10.0.0.0/17': {} }), /holds only one of its halves/],
      [leaf({ '10.0.0.0/18': {}, '10.0.64.0/18': {} }), /not one of its halves/],
      [leaf({ '<b>x</b>': {} }), /"<b>x<\/b>", which is not one of its halves/],
      [leaf({ _note: 'x'.repeat(5000) }), /longer than 4,096 bytes/],
      [leaf({ _color: 'red;background:url(//x)' }), /none of #rgb and #rrggbb/],
      [JSON.stringify({ ...theirs, base_network: '10.1.0.0/16' }), /is not the network/],
      [deep, /_note of 10\.0\.0\.0\/16 is not a string/],
      ['{"config_version":"2"} x', /text after the end/],
      ['', /Paste a design/],
    ]) {
      await page.getByLabel('Plan as JSON').fill(text);
      await button(page, 'Import JSON').click();
      assert.match(await alertText(page), said, text.slice(0, 80));
      assert.deepEqual(await subnetsShown(page), ['10.0.0.0/17', '10.0.128.0/17'], text.slice(0, 80));
    }
    await page.close();
  });
});

describe('large designs and files', () => {
  test('a 32 MB design imports from a file and exports as one', async () => {
    // 8,192 /21s of 10.0.0.0/8, each with a note of 4,000 bytes: just under 32 MB.
    const note = 'n'.repeat(3990);
    const tree = (address, length) => {
      const name = `${address >>> 24}.${(address >>> 16) & 255}.${(address >>> 8) & 255}.${address & 255}/${length}`;
      if (length === 21) return [name, { _note: `${note}${String(address >>> 11).padStart(10, '0')}` }];
      const half = 2 ** (31 - length);
      return [name, Object.fromEntries([tree(address, length + 1), tree(address + half, length + 1)])];
    };
    const text = JSON.stringify({ config_version: '2', base_network: '10.0.0.0/8',
      subnets: Object.fromEntries([tree(0x0A000000, 8)]) });
    assert.ok(text.length > 32e6 && text.length < 32 * 1024 * 1024, `${text.length} bytes`);
    const page = await planFor('a=192.168.1.1%2F24');
    // 32 MB through the browser's protocol takes a while on a busy machine.
    await page.getByLabel('Open a JSON file').setInputFiles({ name: 'big.json',
      mimeType: 'application/json', buffer: Buffer.from(text) }, { timeout: 120000 });
    await page.getByText('Imported 8,192 subnets.').waitFor({ timeout: 60000 });
    assert.equal(await rowCount(page), '8193');
    assert.equal(await page.getByLabel('Address', { exact: true }).inputValue(), '10.0.0.0/8');
    assert.match(await page.getByLabel('Note 10.0.8.0/21').inputValue(), /n{3990}0000081921$/);
    const json = await downloaded(page, () => button(page, 'Export JSON').click());
    assert.ok(json.text.length > 32e6, `${json.text.length} bytes exported`);
    assert.equal(JSON.parse(json.text).subnets['10.0.0.0/8']['10.0.0.0/9']['10.0.0.0/10']
      ['10.0.0.0/11']['10.0.0.0/12']['10.0.0.0/13']['10.0.0.0/14']['10.0.0.0/15']['10.0.0.0/16']
      ['10.0.0.0/17']['10.0.0.0/18']['10.0.0.0/19']['10.0.0.0/20']['10.0.0.0/21']._note,
    `${note}0000081920`);
    // The box shows the start of so large a file; importing it from there says to use the file.
    assert.match(await page.getByLabel('Plan as JSON').inputValue(), /…$/);
    await page.getByText(/^Exported 8,192 subnets \(3\d\.\d MB; the text box shows its start/).waitFor();
    await button(page, 'Import JSON').click();
    assert.match(await alertText(page), /open its file/);
    assert.equal(await rowCount(page), '8193');
    await page.close();
  });

  test('a /8 in /24s exports through a preview; the import\'s confirmation stays', async () => {
    const page = await planFor('a=10.0.0.0%2F8');
    await splitAll(page, '24');
    const json = await downloaded(page, () => button(page, 'Export JSON').click());
    assert.ok(json.text.length > 2e6);
    const box = await page.getByLabel('Plan as JSON').inputValue();
    assert.ok(box.length < 70000, `${box.length} characters in the box`);
    assert.equal(json.text.slice(0, 1000), box.slice(0, 1000));
    const other = await planFor('a=192.168.0.0%2F24');
    await other.getByLabel('Open a JSON file').setInputFiles({ name: json.name,
      mimeType: 'application/json', buffer: Buffer.from(json.text) });
    await other.waitForFunction(() => document.getElementById('address').value === '10.0.0.0/8');
    assert.equal(await rowCount(other), '65537');
    await twoFrames(other);
    assert.equal(await other.getByRole('status').filter({ hasText: 'Imported' }).textContent(),
      'Imported 65,536 subnets.');
    await other.close();
    await page.close();
  });

  test('a /0 design exports and imports', async () => {
    const page = await planFor('a=0.0.0.0%2F0.0.0.0');
    await button(page, 'Split 0.0.0.0/0').click();
    await page.getByLabel('Note 128.0.0.0/1').fill('upper');
    const json = await downloaded(page, () => button(page, 'Export JSON').click());
    const other = await planFor('a=10.0.0.0%2F8');
    await other.getByLabel('Plan as JSON').fill(json.text);
    await button(other, 'Import JSON').click();
    assert.equal(await alertText(other), '');
    assert.deepEqual((await shownRows(other)).map((r) => [r[0], r[4]]),
      [['0.0.0.0/1', ''], ['128.0.0.0/1', 'upper']]);
    assert.deepEqual(await shownReport(other), nativeOutput(['0.0.0.0/0.0.0.0']));
    await other.close();
    await page.close();
  });

  test('several bases go out and come back in the JSON and the CSV', async () => {
    const page = await planFor('a=10.0.0.0%2F24');
    await page.getByLabel('Add base network').fill('192.168.0.0/30');
    await button(page, 'Add base').click();
    await page.getByLabel('Note 192.168.0.0/30').fill('lab');
    const json = await downloaded(page, () => button(page, 'Export JSON').click());
    const csv = await downloaded(page, () => button(page, 'Export CSV').click());
    assert.match(csv.text, /\r\n10\.0\.0\.0\/24,10\.0\.0\.0\/24,/);
    assert.match(csv.text, /\r\n192\.168\.0\.0\/30,192\.168\.0\.0\/30,.*,lab,\r\n$/);
    const other = await planFor('a=172.16.0.0%2F12');
    await other.getByLabel('Plan as JSON').fill(json.text);
    await button(other, 'Import JSON').click();
    assert.deepEqual((await shownRows(other)).map((r) => [r[0], r[4]]),
      [['10.0.0.0/24', ''], ['192.168.0.0/30', 'lab']]);
    assert.equal(await button(other, 'Remove base 192.168.0.0/30').count(), 1);
    await other.close();
    await page.close();
  });
});

describe('reserve modes', () => {
  test('each mode\'s usable ranges, and a mode the plan goes below refused', async () => {
    const page = await planFor('a=10.0.0.0%2F24');
    await splitAll(page, '28');
    const mode = page.getByLabel('Reserved addresses');
    for (const [label, usable, hosts] of [
      ['Standard', '10.0.0.1 – 10.0.0.14', '14'], ['AWS', '10.0.0.4 – 10.0.0.14', '11'],
      ['Azure', '10.0.0.4 – 10.0.0.14', '11'], ['OCI', '10.0.0.2 – 10.0.0.14', '13'],
    ]) {
      await mode.selectOption({ label });
      const first = (await shownRows(page))[0];
      assert.deepEqual([first[2], first[3]], [usable, hosts], label);
    }
    // Under OCI a /28 splits down to /30, and no further.
    await mode.selectOption({ label: 'AWS' });
    assert.equal(await button(page, 'Split 10.0.0.0/28').getAttribute('title'),
      'AWS allows subnets down to /28.');
    await mode.selectOption({ label: 'OCI' });
    await button(page, 'Split 10.0.0.0/28').click();
    await button(page, 'Split 10.0.0.0/29').click();
    assert.equal(await button(page, 'Split 10.0.0.0/30').getAttribute('aria-disabled'), 'true');
    // The modes the plan goes below are not offered: the arrow keys reach one that is.
    await mode.focus();
    assert.deepEqual(await mode.locator('option:disabled').allTextContents(), ['AWS', 'Azure']);
    await page.keyboard.press('ArrowUp');
    assert.equal(await mode.inputValue(), '0', 'OCI to Standard, past Azure and AWS');
    await page.keyboard.press('ArrowDown');
    assert.equal(await mode.inputValue(), '3', 'Standard to OCI');
    assert.equal(await alertText(page), '');
    // A mode the plan goes below, chosen anyway, is refused.
    await mode.evaluate((m) => {
      m.querySelector('option[value="2"]').disabled = false;
      m.value = '2';
      m.dispatchEvent(new Event('change', { bubbles: true }));
    });
    assert.match(await alertText(page), /29/);
    assert.equal(await mode.inputValue(), '3', 'the mode stays OCI');
    assert.equal((await shownRows(page))[0][0], '10.0.0.0/30');
    await page.close();
  });
});

describe('keyboard', () => {
  test('Tab, Enter and the arrow keys alone design a plan', async () => {
    const page = await planFor('a=10.0.0.0%2F16');
    await page.getByLabel('Note 10.0.0.0/16').focus();
    await page.keyboard.type('core');
    // Tab goes to the row's buttons: Split first.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')),
      'Split 10.0.0.0/16');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    assert.deepEqual(await subnetsShown(page), ['10.0.0.0/18', '10.0.64.0/18', '10.0.128.0/17']);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')),
      'Split 10.0.128.0/17');
    await page.keyboard.press('Space');
    assert.equal(await rowCount(page), '5');
    assert.deepEqual((await shownRows(page)).map((r) => r[4]), ['core', 'core', 'core', 'core']);
    await page.close();
  });
});

describe('several base networks', () => {
  test('added and removed by name, listed in address order, in the link', async () => {
    const page = await planFor('a=10.1.0.0%2F16');
    assert.equal(await button(page, 'Remove base 10.1.0.0/16').count(), 0, 'one base: no Remove');
    await page.getByLabel('Add base network').fill('10.0.0.0/24');
    await button(page, 'Add base').click();
    await page.getByLabel('Add base network').fill('10.2.0.0/16');
    await page.getByLabel('Add base network').press('Enter');
    assert.deepEqual(await subnetsShown(page), ['10.0.0.0/24', '10.1.0.0/16', '10.2.0.0/16']);
    assert.equal(await rowCount(page), '4');
    // An overlapping base is refused, naming both.
    await page.getByLabel('Add base network').fill('10.1.128.0/17');
    await button(page, 'Add base').click();
    const said = await alertText(page);
    assert.match(said, /10\.1\.128\.0\/17/);
    assert.match(said, /10\.1\.0\.0\/16/);
    await button(page, 'Split 10.2.0.0/16').click();
    await page.getByLabel('Note 10.2.128.0/17').fill('east');
    await page.getByLabel('Note 10.2.128.0/17').blur();
    await page.waitForFunction(() => /d=/.test(location.hash));
    const fresh = await planFor((await page.evaluate(() => location.hash)).slice(1));
    assert.deepEqual((await shownRows(fresh)).map((r) => [r[0], r[4]]), [['10.0.0.0/24', ''],
      ['10.1.0.0/16', ''], ['10.2.0.0/17', ''], ['10.2.128.0/17', 'east']]);
    await fresh.close();
    await button(page, 'Remove base 10.1.0.0/16').click();
    assert.deepEqual(await subnetsShown(page), ['10.0.0.0/24', '10.2.0.0/17', '10.2.128.0/17']);
    await button(page, 'Remove base 10.0.0.0/24').click();
    assert.equal(await button(page, 'Remove base 10.2.0.0/16').count(), 0, 'the last base stays');
    await page.close();
  });
});

describe('what people tripped on', () => {
  test('Report shows the subnet where the person looks: its facts, its mode, its bits',
    async () => {
      const page = await planFor('a=10.0.0.0%2F16');
      await splitAll(page, '24');
      await page.getByLabel('Reserved addresses').selectOption({ label: 'AWS' });
      await page.getByLabel('Find address').fill('10.0.200.9');
      await page.getByLabel('Find address').press('Enter');
      await button(page, 'Report 10.0.200.0/24').click();
      assert.deepEqual(await shownReport(page), nativeOutput(['10.0.200.0/24']));
      const box = await page.getByRole('region', { name: 'Report' }).boundingBox();
      const sight = await page.evaluate(() => window.innerHeight);
      assert.ok(box.y >= 0 && box.y < sight, `the report is at ${box.y} px of ${sight}`);
      await page.getByText(/^Report of 10\.0\.200\.0\/24\. Under AWS, 5 addresses of 10\.0\.200\.0\/24 are reserved/).waitFor();
      const facts = page.getByRole('table', { name: 'Facts' });
      assert.equal(await facts.getByRole('row', { name: /^Network/ }).getByRole('cell').textContent(),
        '10.0.200.0/24');
      await page.getByLabel('Binary layout').check();
      assert.deepEqual(await shownReport(page), nativeOutput(['10.0.200.0/24', '-b']));
      await page.getByText(/^Report of 10\.0\.200\.0\/24/).waitFor();
      assert.equal(await rowCount(page), '257', 'the design stays');
      await page.close();
    });

  test('a /0 design reports in the program\'s mask form', async () => {
    const page = await planFor('a=0.0.0.0%2F0.0.0.0');
    await button(page, 'Split 0.0.0.0/0').click();
    await button(page, 'Report 128.0.0.0/1').click();
    assert.deepEqual(await shownReport(page), nativeOutput(['128.0.0.0/1']));
    await button(page, 'Join 0.0.0.0/0').first().click();
    await button(page, 'Report 0.0.0.0/0').click();
    assert.deepEqual(await shownReport(page), nativeOutput(['0.0.0.0/0.0.0.0']));
    await page.close();
  });

  test('a Join shows what it takes, and says when it would drop notes', async () => {
    const page = await planFor('a=10.0.0.0%2F16');
    await button(page, 'Split 10.0.0.0/16').click();
    await button(page, 'Split 10.0.128.0/17').click();
    await page.getByLabel('Note 10.0.0.0/17').fill('left');
    const marked = () => page.locator('#plan-rows [role=row].joining').evaluateAll((rows) =>
      rows.filter((r) => !r.hidden).map((r) => r.getAttribute('aria-label')));
    await row(page, '10.0.192.0/18').getByRole('button', { name: 'Join 10.0.128.0/17' }).hover();
    assert.deepEqual(await marked(), ['10.0.128.0/18', '10.0.192.0/18']);
    await page.getByText('Join 10.0.128.0/17 merges the 2 subnets marked.').waitFor();
    await row(page, '10.0.0.0/17').getByRole('button', { name: 'Join 10.0.0.0/16' }).focus();
    assert.deepEqual(await marked(), ['10.0.0.0/17', '10.0.128.0/18', '10.0.192.0/18']);
    await page.getByText(/^Join 10\.0\.0\.0\/16 merges the 3 subnets marked; their notes or colours differ/).waitFor();
    await page.keyboard.press('Enter');
    await page.getByText(/^Joined 10\.0\.0\.0\/16: .*Back brings them back\./).waitFor();
    assert.deepEqual(await subnetsShown(page), ['10.0.0.0/16']);
    await page.goBack();
    await page.waitForFunction(() => document.querySelectorAll('#plan-rows [role=row]:not([hidden])').length === 3);
    assert.equal(await page.getByLabel('Note 10.0.0.0/17').inputValue(), 'left');
    await page.close();
  });

  test('the Address moves the design to a network of its length, typed over in-between texts',
    async () => {
      const page = await planFor('a=10.0.0.0%2F16');
      await button(page, 'Split 10.0.0.0/16').click();
      await page.getByLabel('Note 10.0.128.0/17').fill('upper');
      const field = page.getByLabel('Address', { exact: true });
      await field.fill('');
      await field.pressSequentially('10.5.0.0/16');
      await page.waitForFunction(() => document.querySelector('[role=row][aria-label="10.5.128.0/17"]'));
      assert.deepEqual((await shownRows(page)).map((r) => [r[0], r[4]]),
        [['10.5.0.0/17', ''], ['10.5.128.0/17', 'upper']]);
      await field.fill('10.5.0.0/24');
      await page.waitForFunction(() => document.querySelector('[role=row][aria-label="10.5.0.0/24"]'));
      assert.equal(await rowCount(page), '2');
      await page.close();
    });

  test('a refused link plan drops its notes, which are by row', async () => {
    const other = await planFor('a=10.1.0.0%2F16');
    await button(other, 'Split 10.1.0.0/16').click();
    await other.waitForFunction(() => /d=/.test(location.hash));
    const design = new URLSearchParams((await other.evaluate(() => location.hash)).slice(1)).get('d');
    await other.close();
    // The older page's link: p= the plan's text (the design's plan part), n= notes by row.
    const plan = design.split('~')[2];
    const page = await planFor(`a=10.0.0.0%2F16&p=${plan}&n=0__web&n=1__db`);
    assert.match(await alertText(page), /link's plan was not taken/);
    assert.deepEqual(await shownRows(page), [['10.0.0.0/16', '10.0.0.0 – 10.0.255.255',
      '10.0.0.1 – 10.0.255.254', '65,534', '']]);
    // The same link of its own base opens, notes and all.
    const own = await planFor(`a=10.1.0.0%2F16&p=${plan}&n=0__web&n=1_ffadad_db`);
    assert.equal(await alertText(own), '');
    assert.deepEqual((await shownRows(own)).map((r) => r[4]), ['web', 'db']);
    assert.equal(await own.getByLabel('Colour 10.1.128.0/17').inputValue(), '#ffadad');
    await own.close();
    await page.close();
  });

  test('the same refusal twice is said twice', async () => {
    const page = await planFor('a=10.0.0.0%2F16');
    await page.locator('#plan-alert').evaluate((alert) => {
      window.alerts = 0;
      new MutationObserver((records) => {
        window.alerts += records.filter((r) => r.addedNodes.length > 0).length;
      }).observe(alert, { childList: true });
    });
    for (let i = 0; i < 2; i++) {
      await page.getByLabel('Find address').fill('192.168.0.1');
      await page.getByLabel('Find address').press('Enter');
    }
    await page.waitForFunction(() => window.alerts === 2);
    assert.equal(await alertText(page), '192.168.0.1 lies outside 10.0.0.0/16.');
    await page.close();
  });

  test('Find takes a pasted address with its length', async () => {
    const page = await planFor('a=10.0.0.0%2F16');
    await splitAll(page, '24');
    await page.getByLabel('Find address').fill('10.0.5.1/24');
    await page.getByLabel('Find address').press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')),
      '10.0.5.0/24');
    await page.close();
  });

  test('a note\'s line breaks survive the link', async () => {
    const page = await planFor('a=10.0.0.0%2F24');
    await page.getByLabel('Note 10.0.0.0/24').fill('rack 4\nrow 2');
    await page.getByLabel('Note 10.0.0.0/24').blur();
    await page.waitForFunction(() => /d=/.test(location.hash));
    const fresh = await planFor((await page.evaluate(() => location.hash)).slice(1));
    assert.equal(await fresh.getByLabel('Note 10.0.0.0/24').inputValue(), 'rack 4\nrow 2');
    await fresh.close();
    await page.close();
  });

  test('a row\'s buttons keep their subnet while the plan scrolls', async () => {
    const page = await planFor('a=10.0.0.0%2F16');
    await splitAll(page, '24');
    const scroller = page.locator('#plan-scroll');
    const step = await scroller.evaluate((s) =>
      parseFloat(getComputedStyle(s).getPropertyValue('--plan-row')));
    await scroller.evaluate((s, h) => { s.scrollTop = 20 * h; }, step);
    await twoFrames(page);
    const split = await button(page, 'Split 10.0.25.0/24').elementHandle();
    for (let i = 1; i <= 3; i++) {
      await scroller.evaluate((s, h) => { s.scrollTop += h; }, step);
      await twoFrames(page);
      assert.equal(await split.getAttribute('aria-label'), 'Split 10.0.25.0/24', `step ${i}`);
    }
    await page.close();
  });

  for (const width of [320, 390, 1280]) {
    test(`Addresses and Usable are never cut, at ${width} px`, async () => {
      const ctx = await browser.newContext({ viewport: { width, height: 900 } });
      const page = await planFor('a=192.168.100.0%2F22', ctx);
      await splitAll(page, '26');
      await page.getByLabel('Reserved addresses').selectOption({ label: 'OCI' });
      const cut = await page.locator('#plan-rows [role=row]:not([hidden]) .c-addr, ' +
        '#plan-rows [role=row]:not([hidden]) .c-usable').evaluateAll((cells) => cells
        .filter((c) => c.scrollWidth > c.clientWidth || c.scrollHeight > c.clientHeight ||
          c.getBoundingClientRect().bottom > c.closest('[role=row]').getBoundingClientRect().bottom)
        .map((c) => c.textContent));
      assert.deepEqual(cut, []);
      await ctx.close();
    });
  }
});

describe('accessibility and looks', () => {
  for (const width of [320, 390, 1280]) {
    for (const colorScheme of ['light', 'dark']) {
      test(`axe-core finds nothing at ${width} px, ${colorScheme}; screenshot`, async () => {
        const ctx = await browser.newContext({ viewport: { width, height: 900 }, colorScheme });
        const page = await planFor('a=10.0.0.0%2F16', ctx);
        await splitAll(page, '18');
        await button(page, 'Split 10.0.192.0/18').click();
        await page.getByLabel('Note 10.0.0.0/18').fill('offices');
        await page.getByLabel('Colour 10.0.0.0/18').selectOption({ label: 'Cyan' });
        await page.getByLabel('Note 10.0.64.0/18').fill('lab');
        await page.getByLabel('Colour 10.0.64.0/18').selectOption({ label: 'Orange' });
        await page.getByLabel('Reserved addresses').selectOption({ label: 'AWS' });
        await page.getByLabel('Find address').fill('9.9.9.9');
        await page.getByLabel('Find address').press('Enter');
        const overflow = await page.evaluate(() => document.documentElement.scrollWidth);
        assert.ok(overflow <= width, `the page is ${overflow} px wide at ${width} px`);
        await page.locator('#planner').scrollIntoViewIfNeeded();
        await twoFrames(page);
        // Evaluated, not added as a script: the page's Content-Security-Policy refuses inline ones.
        await page.evaluate(`${axeSource}; true`);
        const found = await page.evaluate(() => window.axe.run('#planner')
          .then((r) => r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`)));
        assert.deepEqual(found, []);
        await page.locator('#planner').screenshot({ path: join(shotDir, `planner-${width}-${colorScheme}.png`) });
        await ctx.close();
      });
    }
  }
});
