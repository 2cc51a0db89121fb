// SPDX-License-Identifier: MIT
// Writes quorlin.wasm as a classic script, quorlin.wasm.js, that sets `quorlinWasm` to the
// module's bytes in base64: the page takes the module from there, which a page opened from
// file:// can (it may run scripts but may not fetch), and compiles it on the spot.
//   node EmbedWasm.mjs <quorlin.wasm> <quorlin.wasm.js>
import { readFileSync, writeFileSync } from 'node:fs';

const [wasm, script] = process.argv.slice(2);
if (!wasm || !script) {
  console.error('usage: node EmbedWasm.mjs <quorlin.wasm> <quorlin.wasm.js>');
  process.exit(2);
}
const base64 = readFileSync(wasm).toString('base64');
writeFileSync(script, `var quorlinWasm = '${base64}';\n`);
