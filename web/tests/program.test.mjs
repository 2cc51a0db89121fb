// SPDX-License-Identifier: MIT
// The program itself in WebAssembly, as an Emscripten build links it beside the page
// (<build>/quorlin.js, run by node): its standard output and exit status against the native
// program's.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { nativeProgram, runProgram, webDir } from './support.mjs';

const wasmProgram = join(webDir, '..', 'quorlin.js');

// The status and the output in hex, so that a difference shows byte by byte.
const run = (command, args) => {
  const { status, stdout } = runProgram(command, args);
  return { status, stdout: stdout.toString('hex') };
};

test('the program under node prints what the native program prints', () => {
  assert.ok(existsSync(wasmProgram), `no ${wasmProgram}: build the Emscripten build folder whole`);
  // A report, the binary layout, a refused address (an exception on its way up), a refused
  // prefix length, the usage screen.
  for (const args of [['192.168.1.1/24'], ['10.0.0.1/255.0.0.0', '-b'], ['1.2.3.x/8'],
    ['1.2.3.4/33'], []]) {
    // Node 20's fetch would take the module's path for a URL.
    const wasm = run(process.execPath, ['--no-experimental-fetch', wasmProgram, ...args]);
    assert.deepEqual(wasm, run(nativeProgram, args), `quorlin ${args.join(' ')}`);
  }
});
