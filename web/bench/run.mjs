// SPDX-License-Identifier: MIT
// The page's figures, in headless Chromium, against their goals: the time from navigation to
// the first report, one report update (over 1,000), the planner's work for one change from the
// click to the next frame and the calls it makes into the module (in a small design and a
// large one, and with 4,096 notes), the JSON of 65,536 subnets in and out, the opening of a
// link to a design (a large one, and one of 4,096 notes), the page's weight, and the facts of
// 100,000 random subnets through the wasm binding and through the npm package netmask, side
// by side in the same page and run. The subnets go through the benchmark's build of the page
// (<web build>/web/bench/, the target quorlin_web_bench), whose module has the entry points
// for it, called by a function this script puts in the page; every other figure is the page
// people get, with its own marks (performance.mark). Prints figures; fails on nothing but a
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
  rows.push(`${ok === undefined ? '    ' : ok ? 'ok  ' : 'MISS'} ${what.padEnd(52)} ${value.padStart(14)}   ${goal ? `goal ${goal}` : ''}`);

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
    firsts.push(await page.evaluate(() =>
      performance.getEntriesByName('quorlin-first-report')[0].startTime));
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

  // The planner. Its calls into the module are counted by wrapping the module's functions
  // (the page's wrapper looks each up at every call); the glue's stand-in for a function puts
  // the module's own in its place at its first call, which the wrapper then wraps instead.
  const countCalls = () => {
    window.planCalls = 0;
    for (const name of Object.keys(Module)) {
      if (!name.startsWith('_quorlin_plan_') || Module[name].counted) continue;
      let inner = Module[name];
      const counted = function (...args) {
        window.planCalls++;
        const result = inner.apply(null, args);
        if (Module[name] !== counted) {
          inner = Module[name];
          Module[name] = counted;
        }
        return result;
      };
      counted.counted = true;
      Module[name] = counted;
    }
  };
  // One change (a split, a join, a note typed) in the first rows in sight, each from its click
  // (or key) to the rows laid out, and the calls into the module until the page is idle again
  // (its history step included): the median of 21 of each, the most calls of any.
  const changeFigures = async (planPage) => planPage.evaluate(async () => {
    const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
    const idle = async () => { await frame(); await frame(); await new Promise((d) => setTimeout(d, 20)); };
    const rowsShown = () => [...document.querySelectorAll('#plan-rows [role=row]:not([hidden])')]
      .sort((a, b) => a.getAttribute('aria-rowindex') - b.getAttribute('aria-rowindex'));
    const laidOut = () => {
      void document.querySelector('#plan-rows').getBoundingClientRect().height;
      for (const r of rowsShown()) void r.offsetTop;
    };
    const figures = { split: [], join: [], note: [], calls: { split: 0, join: 0, note: 0 } };
    for (let i = 0; i < 21; i++) {
      // A join, then a split of the subnet it made: the design as it was (a /32 has no split).
      for (const what of ['join', 'split', 'note']) {
        const row = rowsShown()[(i % 4) * 2];
        window.planCalls = 0;
        const t0 = performance.now();
        if (what === 'note') {
          const note = row.querySelector('textarea');
          note.value += 'x';
          note.dispatchEvent(new InputEvent('input', { bubbles: true }));
        } else {
          row.querySelector(`button[data-control=${what}]`).click();
        }
        laidOut();
        figures[what].push(performance.now() - t0);
        await idle();
        await new Promise((d) => setTimeout(d, what === 'note' ? 450 : 0));
        figures.calls[what] = Math.max(figures.calls[what], window.planCalls);
      }
    }
    const median = (t) => t.sort((a, b) => a - b)[10];
    return { split: median(figures.split), join: median(figures.join),
      note: median(figures.note), calls: figures.calls };
  });
  const planPage = async (hash) => {
    const p = await watchedPage(context, problems);
    await openPage(p, `${server.url}#${hash}`);
    await p.getByRole('table', { name: 'Plan' }).waitFor();
    await p.evaluate(countCalls);
    return p;
  };
  const splitTo = async (p, length) => {
    await p.fill('#plan-split-to', String(length));
    await p.click('#plan-split-all');
    await twoFrames(p);
  };
  const smallPage = await planPage('a=10.0.0.0%2F8');
  await splitTo(smallPage, 12);
  const small = await changeFigures(smallPage);
  await smallPage.close();
  const hugePage = await planPage('a=10.0.0.0%2F8');
  await splitTo(hugePage, 32);
  const huge = await changeFigures(hugePage);
  await hugePage.close();
  for (const [what, label] of [['split', 'split'], ['join', 'join'], ['note', 'note typed']]) {
    row(`one ${label} at 16 subnets, click to frame (median)`, `${small[what].toFixed(2)} ms`,
      '<= 4 ms', small[what] <= 4);
    row(`one ${label} at 16,777,216 subnets`, `${huge[what].toFixed(2)} ms`, '<= 4 ms',
      huge[what] <= 4);
  }
  // 4,096 subnets, every one noted, each note its own.
  const notedPage = await planPage('a=10.0.0.0%2F12');
  await splitTo(notedPage, 24);
  await notedPage.evaluate(() => {
    const encoder = new TextEncoder();
    for (let i = 0; i < 4096; i++) {
      const bytes = encoder.encode(`subnet ${i}`);
      const at = Module._quorlin_plan_input(bytes.length);
      Module.HEAPU8.set(bytes, at);
      Module._quorlin_plan_set_note(i, bytes.length);
    }
  });
  await splitTo(notedPage, 24);  // drawn again, notes and all
  const noted = await changeFigures(notedPage);
  for (const what of ['split', 'join', 'note']) {
    row(`calls into the module for one ${what}, 4,096 notes`, `${noted.calls[what]}`, '<= 3',
      noted.calls[what] <= 3);
  }
  await notedPage.evaluate(() => quorlinPage.remember({ now: true }));
  const notedLink = await notedPage.evaluate(() => location.href);
  // JSON: a /8 in /24s (65,536 subnets) out and back in, each from its click (or the file
  // chosen) to the rows drawn again; the page's longest task meanwhile says whether it
  // stayed responsive.
  const jsonPage = await planPage('a=10.0.0.0%2F8');
  await splitTo(jsonPage, 24);
  const json = await jsonPage.evaluate(async () => {
    const longest = { task: 0 };
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) longest.task = Math.max(longest.task, e.duration);
    }).observe({ type: 'longtask', buffered: false });
    const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
    let t0 = performance.now();
    document.getElementById('plan-export-json').click();
    await frame();
    const exported = performance.now() - t0;
    // The whole file, as the download holds it, opened as a person opens one ("Open a JSON
    // file"): pasting megabytes into a text box costs the browser seconds of its own.
    const size = Module._quorlin_plan_export_json();
    const w = Module.HEAPU32, r = Module._quorlin_plan_result();
    const file = new File([Module.HEAPU8.slice(w[r >> 2], w[r >> 2] + w[(r >> 2) + 1])],
      'plan.json', { type: 'application/json' });
    const chooser = document.getElementById('plan-file');
    const files = new DataTransfer();
    files.items.add(file);
    t0 = performance.now();
    chooser.files = files.files;
    chooser.dispatchEvent(new Event('change', { bubbles: true }));
    await new Promise((done) => {
      const check = () => (/^Imported/.test(document.getElementById('plan-status').textContent)
        ? done() : setTimeout(check, 1));
      check();
    });
    await frame();
    const imported = performance.now() - t0;
    await frame();
    return { exported, imported, size, longest: longest.task };
  });
  await jsonPage.close();
  row(`export JSON of 65,536 subnets (${(json.size / 1048576).toFixed(1)} MB)`,
    `${json.exported.toFixed(1)} ms`, '< 1 s', json.exported < 1000);
  row('import JSON of 65,536 subnets', `${json.imported.toFixed(1)} ms`, '< 1 s',
    json.imported < 1000);
  row('longest task meanwhile', `${json.longest.toFixed(1)} ms`, '< 1 s', json.longest < 1000);
  await notedPage.close();
  // Links: from navigation until the planner has drawn the link's design, the median of 9,
  // one of 16,777,216 subnets and one of 4,096 notes, opened in turn.
  const hugeLink = `${server.url}#a=10.0.0.0%2F8&d=${await (async () => {
    const p = await planPage('a=10.0.0.0%2F8');
    await splitTo(p, 32);
    await p.evaluate(() => quorlinPage.remember({ now: true }));
    const d = await p.evaluate(() => new URLSearchParams(location.hash.slice(1)).get('d'));
    await p.close();
    return d;
  })()}`;
  const opened = [[], []];
  for (let i = 0; i < 9; i++) {
    for (const [k, link] of [hugeLink, notedLink].entries()) {
      const p = await watchedPage(context, problems);
      await openPage(p, link);
      await p.waitForFunction(() => document.querySelector('#plan-rows textarea') &&
        performance.getEntriesByName('quorlin-plan-drawn').length > 0 &&
        document.getElementById('plan-count').textContent !== '');
      await twoFrames(p);
      opened[k].push(await p.evaluate(() =>
        performance.getEntriesByName('quorlin-plan-drawn').at(-1).startTime));
      await p.close();
    }
  }
  const [openHuge, openNoted] = opened.map((t) => t.sort((a, b) => a - b)[4]);
  row('opening a link to 16,777,216 subnets (median of 9)', `${openHuge.toFixed(1)} ms`, '');
  row('opening a link to 4,096 noted subnets', `${openNoted.toFixed(1)} ms`, '< 1 s',
    openNoted < 1000);
  row('length of the link to 4,096 noted subnets', `${notedLink.length} chars`, '');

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
    // The facts of Address/Length as one ASCII text, read straight from the binding's buffer
    // (cwrap's general string path costs as much as the calculator).
    const benchSubnet = (address, length) => {
      const count = Module._quorlin_bench_subnet(address, length);
      const at = Module._quorlin_bench_text(), heap = Module.HEAPU8;
      let text = '';
      for (let i = 0; i < count; i++) text += String.fromCharCode(heap[at + i]);
      return text;
    };
    const api = { benchSubnet };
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
    row(`weight of ${file} (gzip ${(gz / 1024).toFixed(1)} KB)`,
      `${(bytes.length / 1024).toFixed(1)} KB`, '');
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
