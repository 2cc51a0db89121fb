// SPDX-License-Identifier: MIT
// The page's figures, in headless Chromium, against their goals: the time from navigation to
// the first report, one report update (over 1,000), the planner's split and the opening of a
// link to its design (each in a small plan and a large one), the page's weight, and the facts of
// 100,000 random subnets through the wasm binding and through the npm package netmask, side
// by side in the same page and run. The subnets go through the benchmark's build of the page
// (<web build>/web/bench/, the target quorlin_web_bench), whose module has the entry points
// for it; every other figure is the page people get. Prints figures; fails on nothing but a
// broken page.
//   QUORLIN_WEB_DIR=<web build>/web node web/bench/run.mjs
import { existsSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { launch, openPage, servePage, twoFrames, watchedPage, webDir } from '../tests/support.mjs';

const require = createRequire(import.meta.url);
const netmaskSource = readFileSync(require.resolve('netmask/dist/netmask4.js'), 'utf8');
const SUBNETS = 100000;
const rows = [];
const row = (what, value, goal, ok) =>
  rows.push(`${ok === undefined ? '    ' : ok ? 'ok  ' : 'MISS'} ${what.padEnd(44)} ${value.padStart(14)}   goal ${goal}`);

if (!existsSync(join(webDir, 'bench', 'quorlin.js'))) {
  throw new Error(`no benchmark build of the page in ${join(webDir, 'bench')}: ` +
    'build the target quorlin_web_bench');
}

const browser = await launch();
const server = await servePage();
const context = await browser.newContext();
const problems = [];
try {
  // First report: the median of 9 fresh loads, each beside a load of an empty page served the
  // same way (a file of the page's folder, from the same server), which is what this
  // machine's Chromium needs to run the first script of any page: the two alternate, so that
  // the machine's load weighs on both alike.
  const empty = join(webDir, 'bench-empty.html');
  writeFileSync(empty,
    '<!doctype html><title>empty</title><link rel="icon" href="data:,">' +
    '<script src="bench-empty.js"></script>');
  writeFileSync(join(webDir, 'bench-empty.js'), 'window.T = performance.now();');
  const firsts = [], bares = [];
  for (let i = 0; i < 9; i++) {
    let page = await watchedPage(context, problems);
    await openPage(page, `${server.url}#a=192.168.1.1%2F24`);
    firsts.push(await page.evaluate(() => window.quorlinFirstReport));
    await page.close();
    page = await watchedPage(context, problems);
    await page.goto(server.url.replace('index.html', 'bench-empty.html'));
    await page.waitForFunction(() => window.T > 0);
    bares.push(await page.evaluate(() => window.T));
    await page.close();
  }
  rmSync(empty);
  rmSync(join(webDir, 'bench-empty.js'));
  firsts.sort((a, b) => a - b);
  bares.sort((a, b) => a - b);
  const first = firsts[4];
  row('navigation to first report (median of 9)', `${first.toFixed(1)} ms`, '');
  row('navigation to an empty page\'s script', `${bares[4].toFixed(1)} ms`, '');
  const firstRatio = first / bares[4];
  row('first report / empty page', `${firstRatio.toFixed(2)} x`, '<= 2.5 x', firstRatio <= 2.5);

  // One update: the run, the facts, the table, the picture and the list, in the page's DOM;
  // once with the layout each update causes forced at once, once with layouts left to the
  // browser (which lays out once per frame, not once per keystroke). The page first shows a
  // network and draws two frames, as it has when someone types, so that the parts in view
  // are laid out as they would be then, and the parts out of view are not.
  const updateFigures = async (page) => {
    await openPage(page, `${server.url}#a=192.168.1.1%2F24`);
    await twoFrames(page);
    return page.evaluate(() => {
      const field = document.getElementById('address');
      const round = (forceLayout) => {
        const t0 = performance.now();
        for (let i = 0; i < 1000; i++) {
          field.value = `10.${i & 255}.${(i * 7) & 255}.1/${8 + (i % 25)}`;
          quorlinPage.update();
          if (forceLayout) void document.getElementById('report').offsetHeight;
        }
        return (performance.now() - t0) / 1000;
      };
      return [round(true), round(false)];
    });
  };
  // In a window tall enough for every part to be in view, for comparison.
  const tallPage = await watchedPage(context, problems);
  await tallPage.setViewportSize({ width: 1280, height: 2400 });
  const [updateTall] = await updateFigures(tallPage);
  await tallPage.close();
  const page = await watchedPage(context, problems);
  const [update, updateNoLayout] = await updateFigures(page);
  row('one report update (mean of 1,000, with layout)', `${update.toFixed(3)} ms`, '< 2 ms',
    update < 2);
  row('one report update (mean of 1,000, DOM only)', `${updateNoLayout.toFixed(3)} ms`, '< 2 ms',
    updateNoLayout < 2);
  row('one report update, every part in view', `${updateTall.toFixed(3)} ms`, '');

  // The planner: one split, from the click until its rows are in the page and laid out (the
  // median of 21), in a plan of 16 subnets and in one of 65,536; and the time from navigation
  // until the planner has drawn the rows of a link's design (the median of 9), for a plan of
  // one subnet and for one of 65,536.
  const planFigures = async (length) => {
    const planPage = await watchedPage(context, problems);
    await openPage(planPage, `${server.url}#a=10.0.0.0%2F8`);
    await planPage.fill('#plan-split-to', String(length));
    await planPage.click('#plan-split-all');
    await twoFrames(planPage);
    const split = await planPage.evaluate(async () => {
      const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
      const times = [];
      for (let i = 0; i < 21; i++) {
        const rows = [...document.querySelectorAll('#plan-rows [role=row]:not([hidden])')];
        const button = rows[i % 4].querySelector('button[data-control=split]');
        const t0 = performance.now();
        button.click();
        void document.querySelector('#plan-rows').getBoundingClientRect().height;
        void document.querySelector('#plan-rows [role=row]:last-child').offsetTop;
        times.push(performance.now() - t0);
        await frame();
        // Back as it was, untimed.
        document.querySelectorAll('#plan-rows [role=row]:not([hidden])')[i % 4]
          .querySelector('button[data-control=join]').click();
        await frame();
      }
      times.sort((a, b) => a - b);
      return times[10];
    });
    const link = await planPage.evaluate(() => location.href);
    await planPage.close();
    return { split, link };
  };
  // Links open in turn, the small plan's and the large one's, so that the machine's load
  // weighs on both alike.
  const openFigures = async (links) => {
    const times = links.map(() => []);
    for (let i = 0; i < 9; i++) {
      for (const [k, link] of links.entries()) {
        const p = await watchedPage(context, problems);
        await openPage(p, link);
        await p.waitForFunction(() => window.quorlinPlannerDrawn > 0);
        times[k].push(await p.evaluate(() => window.quorlinPlannerDrawn));
        await p.close();
      }
    }
    return times.map((t) => t.sort((a, b) => a - b)[4]);
  };
  const small = await planFigures(12);
  const large = await planFigures(24);
  row('one split in a plan of 16 (median of 21)', `${small.split.toFixed(2)} ms`, '');
  row('one split in a plan of 65,536 (median of 21)', `${large.split.toFixed(2)} ms`, '< 16 ms',
    large.split < 16);
  const splitRatio = large.split / small.split;
  row('split at 65,536 / split at 16', `${splitRatio.toFixed(2)} x`, '<= 2 x', splitRatio <= 2);
  const [openOne, openLarge] = await openFigures([`${server.url}#a=10.0.0.0%2F8`, large.link]);
  row('opening a link to a plan of 1 (median of 9)', `${openOne.toFixed(1)} ms`, '');
  row('opening a link to a plan of 65,536', `${openLarge.toFixed(1)} ms`, '');
  const openRatio = openLarge / openOne;
  row('opening 65,536 / opening 1', `${openRatio.toFixed(2)} x`, '<= 3 x', openRatio <= 3);
  row('length of the link to 65,536 /24s of a /8', `${large.link.length} chars`, '< 2,000',
    large.link.length < 2000);

  // The same facts (network, mask, broadcast, number of addresses) for the same random
  // subnets, best of 5 rounds each, alternating, in the benchmark's build of the page.
  // Evaluated, not added as a script: the page's Content-Security-Policy refuses inline ones.
  await openPage(page, `${server.url.replace('index.html', 'bench/index.html')}#a=192.168.1.1%2F24`);
  await page.evaluate(`window.Netmask4 = (function () { var exports = {};
${netmaskSource}
return exports.Netmask4Impl; })(); true`);
  const race = await page.evaluate((n) => {
    let seed = 12345;
    const next = () => (seed = (Math.imul(seed, 1103515245) + 12345) >>> 0);
    const addresses = new Uint32Array(n), lengths = new Uint8Array(n), texts = new Array(n);
    for (let i = 0; i < n; i++) {
      addresses[i] = next();
      lengths[i] = 1 + (next() % 32);
      const a = addresses[i];
      texts[i] = `${a >>> 24}.${(a >>> 16) & 255}.${(a >>> 8) & 255}.${a & 255}/${lengths[i]}`;
    }
    const api = quorlinPage.api();
    const wasm = () => {
      let sink = 0;
      for (let i = 0; i < n; i++) sink += api.benchSubnet(addresses[i], lengths[i]).length;
      return sink;
    };
    const js = () => {
      let sink = 0;
      for (let i = 0; i < n; i++) {
        const m = new window.Netmask4(texts[i]);
        sink += (m.base + ' ' + m.mask + ' ' + (m.broadcast || m.last) + ' ' + m.size).length;
      }
      return sink;
    };
    // Both give the same facts.
    for (let i = 0; i < 1000; i++) {
      const m = new window.Netmask4(texts[i]);
      const mine = api.benchSubnet(addresses[i], lengths[i]);
      const theirs = m.base + ' ' + m.mask + ' ' + (m.broadcast || m.last) + ' ' + m.size;
      if (mine !== theirs) throw new Error(`${texts[i]}: ${mine} vs ${theirs}`);
    }
    let bestWasm = Infinity, bestJs = Infinity;
    for (let round = 0; round < 5; round++) {
      let t = performance.now(); wasm(); bestWasm = Math.min(bestWasm, performance.now() - t);
      t = performance.now(); js(); bestJs = Math.min(bestJs, performance.now() - t);
    }
    return { bestWasm, bestJs };
  }, SUBNETS);
  row(`${SUBNETS.toLocaleString('en')} subnets, wasm binding`, `${race.bestWasm.toFixed(1)} ms`, '');
  row(`${SUBNETS.toLocaleString('en')} subnets, netmask (npm)`, `${race.bestJs.toFixed(1)} ms`, '');
  const ratio = race.bestWasm / race.bestJs;
  row('wasm time / netmask time', `${ratio.toFixed(2)} x`, '<= 1.0 x', ratio <= 1.0);
  await page.close();

  let total = 0, zipped = 0;
  // Every file the ZIP ships for the page, all of which the page reads.
  for (const file of ['index.html', 'page.css', 'compile.js', 'planner.css', 'quorlin.js',
    'quorlin.wasm.js']) {
    const bytes = readFileSync(join(webDir, file));
    const gz = gzipSync(bytes, { level: 9 }).length;
    total += statSync(join(webDir, file)).size;
    zipped += gz;
    row(`weight of ${file}`,
      `${(bytes.length / 1024).toFixed(1)} KB`, `gzip ${(gz / 1024).toFixed(1)} KB`);
  }
  row('weight of the page in all', `${(total / 1024).toFixed(1)} KB`, '< 300 KB', total < 300 * 1024);
  row('weight of the page gzipped', `${(zipped / 1024).toFixed(1)} KB`, '< 120 KB', zipped < 120 * 1024);
} finally {
  await context.close();
  await browser.close();
  await server.close();
}
console.log(rows.join('\n'));
if (problems.length) {
  console.error(problems.join('\n'));
  process.exit(1);
}
