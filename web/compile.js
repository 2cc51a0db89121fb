// SPDX-License-Identifier: MIT
// The program's module, compiled from the base64 that quorlin.wasm.js left in window.quorlinWasm,
// as the page's head reads it (a script of its own, so that the page's Content-Security-Policy
// needs no inline script): window.quorlinModule, which page.js instantiates.
'use strict';
// The compiled module, or a promise of it where the browser compiles it in the background.
window.quorlinModule = (function () {
  // A promise whose failure the page reports once it takes the promise (page.js), not one
  // the browser reports as unhandled before that.
  var later = function (promise) {
    promise.catch(function () {});
    return promise;
  };
  var base64 = window.quorlinWasm;
  if (typeof base64 !== 'string') {
    return later(Promise.reject(new Error('quorlin.wasm.js did not load')));
  }
  window.quorlinWasm = null;
  var bytes = null;
  try {
    if (typeof Uint8Array.fromBase64 === 'function') {
      bytes = Uint8Array.fromBase64(base64);
    } else {
      var text = atob(base64);
      bytes = new Uint8Array(text.length);
      for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    }
    return new WebAssembly.Module(bytes);
  } catch (e) {
    // A browser that compiles only small modules on its main thread; or bytes that are no
    // module, or a text that is no base64, which the promise then reports.
    return later(bytes ? WebAssembly.compile(bytes) : Promise.reject(e));
  }
})();
