// SPDX-License-Identifier: MIT
// The planner's allocation by need in Chromium, by the accessible names people use: a request
// list of host counts and lengths as one allocation (the AWS example of three zones), a refusal
// that names the request and keeps the plan, the free space after every change, the conflicts
// with existing networks and the rows they mark, and their reservation. Any page error, console
// error or request outside the page's own files fails.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { closeSession, openPage, openSession, shotDir, twoFrames, watchedPage } from './support.mjs';

const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

let browser, server, context;
const problems = [];

before(async () => {
  ({ browser, server, context } = await openSession({ width: 1280, height: 1000 }));
});

after(async () => {
  await closeSession({ browser, server, context });
  assert.deepEqual(problems, [], 'the page raised errors or made outside requests');
});

const button = (page, name) => page.getByRole('button', { name, exact: true });
const row = (page, subnet) => page.getByRole('row', { name: subnet, exact: true });
const alertText = (page) => page.getByRole('alert').textContent();
const items = (page, list) => page.getByRole('list', { name: list, exact: true })
  .getByRole('listitem').allTextContents();

async function planFor(hash, ctx = context) {
  const page = await watchedPage(ctx, problems);
  await openPage(page, `${server.url}#${hash}`);
  await page.getByRole('table', { name: 'Plan' }).waitFor();
  return page;
}

// The rows drawn that carry a note, as [subnet, note].
function notedRows(page) {
  return page.locator('#plan-rows [role=row]:not([hidden])').evaluateAll((rows) => rows
    .map((r) => [r.getAttribute('aria-label'), r.querySelector('textarea').value])
    .filter((r) => r[1]));
}

// Three zones, each a public /24, a private /20 and a database /24.
const awsRequests = ['a', 'b', 'c']
  .map((z) => `public-${z} /24\nprivate-${z} /20\ndatabase-${z} /24`).join('\n');

async function awsPlan(ctx = context) {
  const page = await planFor('a=10.0.0.0%2F16', ctx);
  await page.getByLabel('Reserved addresses').selectOption({ label: 'AWS' });
  await page.getByLabel('Subnets to allocate').fill(awsRequests);
  await button(page, 'Allocate').click();
  await page.getByText('Allocated 9 subnets.').waitFor();
  return page;
}

describe('allocation by need', () => {
  test('the AWS example: one request list, the /20s first, the names as notes', async () => {
    const page = await awsPlan();
    assert.deepEqual(await notedRows(page), [
      ['10.0.0.0/20', 'private-a'], ['10.0.16.0/20', 'private-b'], ['10.0.32.0/20', 'private-c'],
      ['10.0.48.0/24', 'public-a'], ['10.0.49.0/24', 'database-a'], ['10.0.50.0/24', 'public-b'],
      ['10.0.51.0/24', 'database-b'], ['10.0.52.0/24', 'public-c'],
      ['10.0.53.0/24', 'database-c']]);
    assert.equal(await alertText(page), '');
    // The link holds the allocation: a fresh tab opens it.
    await page.waitForFunction(() => /d=/.test(location.hash));
    const other = await planFor(new URL(page.url()).hash.slice(1));
    assert.equal(await other.getByLabel('Note 10.0.16.0/20').inputValue(), 'private-b');
    await other.close();
    await page.close();
  });

  test('Free space: the fewest networks with their address counts, after every change',
    async () => {
      const page = await planFor('a=10.0.0.0%2F16');
      assert.deepEqual(await items(page, 'Free space'), ['10.0.0.0/16 — 65,536 addresses']);
      await page.getByLabel('Reserved addresses').selectOption({ label: 'AWS' });
      await page.getByLabel('Subnets to allocate').fill(awsRequests);
      await button(page, 'Allocate').click();
      await page.getByText('Allocated 9 subnets.').waitFor();
      assert.deepEqual(await items(page, 'Free space'), [
        '10.0.54.0/23 — 512 addresses', '10.0.56.0/21 — 2,048 addresses',
        '10.0.64.0/18 — 16,384 addresses', '10.0.128.0/17 — 32,768 addresses']);
      // A note cleared frees its subnet; a note typed allocates it.
      await page.getByLabel('Note 10.0.53.0/24').fill('');
      assert.deepEqual((await items(page, 'Free space')).slice(0, 2),
        ['10.0.53.0/24 — 256 addresses', '10.0.54.0/23 — 512 addresses']);
      await page.close();
      const small = await planFor('a=10.0.0.0%2F30');
      await small.getByLabel('Note 10.0.0.0/30').fill('all of it');
      assert.deepEqual(await items(small, 'Free space'), []);
      await small.getByText('No free space: every subnet is allocated.').waitFor();
      await small.close();
    });

  test('a refusal names the first request that did not fit and leaves the plan', async () => {
    const page = await planFor('a=10.0.0.0%2F16');
    await button(page, 'Split 10.0.0.0/16').click();
    await page.waitForFunction(() => /d=/.test(location.hash));
    const hash = new URL(page.url()).hash;
    await page.getByLabel('Subnets to allocate').fill('web 30000\napp 30000\ndb 30000');
    await button(page, 'Allocate').click();
    assert.equal(await alertText(page),
      '"db" (30,000 hosts) does not fit: no free /17 in 10.0.0.0/16.');
    assert.equal(await page.getByRole('table', { name: 'Plan' }).getAttribute('aria-rowcount'),
      '3');
    assert.deepEqual(await notedRows(page), []);
    assert.equal(new URL(page.url()).hash, hash);
    // A line the binding cannot read is named, and nothing of the list is taken.
    await page.getByLabel('Subnets to allocate').fill('web 10\nlink /30x');
    await button(page, 'Allocate').click();
    assert.equal(await alertText(page), 'Line 2 ("link /30x") ends in neither a host count nor ' +
      'a /length, such as 500 or /24.');
    assert.deepEqual(await notedRows(page), []);
    await page.close();
  });

  test('100 requests are one allocation and one redraw', async () => {
    const page = await planFor('a=10.0.0.0%2F16');
    const requests = Array.from({ length: 100 }, (_, i) => `host ${i + 1} 10`).join('\n');
    await page.getByLabel('Subnets to allocate').fill(requests);
    await twoFrames(page);
    const drawn = () => page.evaluate(() =>
      performance.getEntriesByName('quorlin-plan-drawn').length);
    const before = await drawn();
    await button(page, 'Allocate').click();
    await page.getByText('Allocated 100 subnets.').waitFor();
    await twoFrames(page);
    assert.equal(await drawn() - before, 1);
    assert.equal(await page.getByLabel('Note 10.0.0.0/28').inputValue(), 'host 1');
    assert.equal(await page.getByLabel('Note 10.0.0.16/28').inputValue(), 'host 2');
    await page.close();
  });
});

describe('existing networks', () => {
  test('conflicts listed, their rows marked and described; reserve refused, then taken',
    async () => {
      const page = await awsPlan();
      await page.getByLabel('Existing networks').fill(
        '10.0.0.0/19\n10.0.49.128/25\n192.168.0.0/16');
      await button(page, 'Check conflicts').click();
      assert.deepEqual(await items(page, 'Conflicts'), [
        '10.0.0.0/19 overlaps 10.0.0.0/20 (private-a)',
        '10.0.0.0/19 overlaps 10.0.16.0/20 (private-b)',
        '10.0.49.128/25 overlaps 10.0.49.0/24 (database-a)']);
      await page.getByText('3 conflicts.').waitFor();
      const described = (subnet) => row(page, subnet).evaluate((r) => {
        const id = r.getAttribute('aria-describedby');
        return [r.classList.contains('conflict'), id ? document.getElementById(id).textContent : ''];
      });
      assert.deepEqual(await described('10.0.0.0/20'),
        [true, 'Conflict: 10.0.0.0/19 overlaps 10.0.0.0/20 (private-a).']);
      assert.deepEqual(await described('10.0.49.0/24'),
        [true, 'Conflict: 10.0.49.128/25 overlaps 10.0.49.0/24 (database-a).']);
      assert.deepEqual(await described('10.0.32.0/20'), [false, '']);
      // The mark is visible: the row's edge in the error colour.
      assert.notEqual(await row(page, '10.0.0.0/20').evaluate((r) => getComputedStyle(r).boxShadow),
        await row(page, '10.0.32.0/20').evaluate((r) => getComputedStyle(r).boxShadow));

      // Reserving networks that overlap allocated subnets is refused, the plan kept.
      const count = await page.getByRole('table', { name: 'Plan' }).getAttribute('aria-rowcount');
      await button(page, 'Reserve existing networks').click();
      assert.equal(await alertText(page),
        '10.0.0.0/19 overlaps the allocated subnet 10.0.0.0/20.');
      assert.equal(
        await page.getByRole('table', { name: 'Plan' }).getAttribute('aria-rowcount'), count);

      // Networks in free space are reserved: listed as conflicts now, gone from the free space.
      await page.getByLabel('Existing networks').fill('10.0.200.0/22\n192.168.0.0/16');
      await button(page, 'Reserve existing networks').click();
      assert.equal(await alertText(page), '');
      assert.deepEqual(await items(page, 'Conflicts'),
        ['10.0.200.0/22 overlaps 10.0.200.0/22 (reserved)']);
      assert.deepEqual((await items(page, 'Free space')).slice(3), [
        '10.0.128.0/18 — 16,384 addresses', '10.0.192.0/21 — 2,048 addresses',
        '10.0.204.0/22 — 1,024 addresses', '10.0.208.0/20 — 4,096 addresses',
        '10.0.224.0/19 — 8,192 addresses']);
      // The marks follow the design: no allocated row of the AWS plan is marked any more.
      assert.deepEqual(await described('10.0.0.0/20'), [false, '']);
      await page.close();
    });

  test('a line that is no network is named', async () => {
    const page = await planFor('a=10.0.0.0%2F16');
    await page.getByLabel('Existing networks').fill('10.0.0.0/8\n10.1.0.0');
    await button(page, 'Check conflicts').click();
    assert.equal(await alertText(page),
      'Line 2 ("10.1.0.0") is no network: write it as 10.0.0.0/16.');
    await page.close();
  });
});

describe('allocation: accessibility and looks', () => {
  for (const [width, colorScheme] of [[1280, 'light'], [390, 'dark']]) {
    test(`axe-core finds nothing at ${width} px, ${colorScheme}; screenshot`, async () => {
      const ctx = await browser.newContext({ viewport: { width, height: 900 }, colorScheme });
      const page = await awsPlan(ctx);
      await page.getByLabel('Existing networks').fill('10.0.0.0/19\n192.168.0.0/16');
      await button(page, 'Check conflicts').click();
      await page.getByText('2 conflicts.').waitFor();
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth);
      assert.ok(overflow <= width, `the page is ${overflow} px wide at ${width} px`);
      await page.locator('#plan-alloc').scrollIntoViewIfNeeded();
      await twoFrames(page);
      await page.evaluate(`${axeSource}; true`);
      const found = await page.evaluate(() => window.axe.run('#planner')
        .then((r) => r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`)));
      assert.deepEqual(found, []);
      await page.locator('#planner').screenshot({
        path: join(shotDir, `planner-allocate-${width}-${colorScheme}.png`) });
      await ctx.close();
    });
  }
});
