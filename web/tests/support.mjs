// SPDX-License-Identifier: MIT
// What the browser tests share: the built page (QUORLIN_WEB_DIR), a static server for it, the
// native program (QUORLIN_BINARY) to compare with, and Debian's Chromium driven headless.
import { spawnSync } from 'node:child_process';
import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import { chromium } from 'playwright-core';

export const webDir = resolve(process.env.QUORLIN_WEB_DIR || 'build-web/web');
// The native program: QUORLIN_BINARY, or the one tools/web-tests.sh builds beside the page.
export const nativeProgram =
  resolve(process.env.QUORLIN_BINARY || join(webDir, '..', 'native', 'quorlin'));
export const shotDir = join(webDir, 'screenshots');

if (!existsSync(join(webDir, 'index.html')) || !existsSync(join(webDir, 'quorlin.js'))) {
  throw new Error(`no built page in ${webDir}: set QUORLIN_WEB_DIR to <web build>/web`);
}
// Runs Command with Args and no input; returns its exit status and standard output (bytes).
export function runProgram(command, args) {
  const run = spawnSync(command, args, { input: '', maxBuffer: 1 << 26 });
  if (run.error) throw run.error;
  return { status: run.status, stdout: run.stdout };
}

// What `quorlin <args...>` writes on standard output, as bytes.
export function nativeOutput(args) {
  if (!existsSync(nativeProgram)) {
    throw new Error('set QUORLIN_BINARY to the native quorlin program to compare with');
  }
  return runProgram(nativeProgram, args).stdout;
}

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
};

// Serves the page's folder on a free port of 127.0.0.1; returns its base URL and a closer.
export async function servePage() {
  const server = createServer((request, response) => {
    const path = join(webDir, decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (!path.startsWith(webDir) || !existsSync(path) || !statSync(path).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': types[extname(path)] || 'application/octet-stream' });
    createReadStream(path).pipe(response);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    url: `http://127.0.0.1:${server.address().port}/index.html`,
    close: () => new Promise((done) => server.close(done)),
  };
}

export const fileUrl = pathToFileURL(join(webDir, 'index.html')).href;

export function launch() {
  return chromium.launch({
    executablePath: process.env.QUORLIN_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
      // Each new tab would otherwise load the browser's own omnibox popup, a page of some
      // hundred scripts in a renderer of its own, on the same two cores as the page under test
      // (a second or so of CPU that lands in whatever the page is measured doing then).
      '--disable-features=WebUIOmniboxPopup,WebUIOmniboxFullPopup,WebUIOmniboxAimPopup'],
  });
}

// What a suite opens before its tests: the browser, the page's server, and a context of
// Viewport that may use the clipboard. closeSession closes what of it is open.
export async function openSession(viewport) {
  const browser = await launch();
  const server = await servePage();
  const context = await browser.newContext({ viewport });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'],
    { origin: new URL(server.url).origin });
  return { browser, server, context };
}

export async function closeSession({ browser, server, context }) {
  await context?.close();
  await browser?.close();
  await server?.close();
}

// A new page in Context that records every page error, console error and request that
// leaves the page's own origin, into Problems.
export async function watchedPage(context, problems) {
  const page = await context.newPage();
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
  });
  page.on('request', (r) => {
    const u = r.url();
    if (!u.startsWith('file:') && !u.startsWith('http://127.0.0.1') && !u.startsWith('data:')) {
      problems.push(`request outside the page: ${u}`);
    }
  });
  return page;
}

// Opens Url and waits until the program is loaded and the first report is shown.
export async function openPage(page, url) {
  await page.goto(url);
  await page.waitForSelector('html[data-ready="1"]');
}

// Waits until the page has drawn two frames, so that what follows sees the page as laid out
// and with its observers' news delivered, as after a person's pause.
export function twoFrames(page) {
  return page.evaluate(() => new Promise((done) =>
    requestAnimationFrame(() => requestAnimationFrame(done))));
}

// The report as the page shows it, its lines joined again with CR LF, as bytes.
export async function shownReport(page) {
  const text = await page.getByRole('region', { name: 'Report' }).textContent();
  return Buffer.from(text.split('\n').join('\r\n'), 'utf8');
}
