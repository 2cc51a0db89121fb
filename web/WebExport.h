// SPDX-License-Identifier: MIT
// QUORLIN_WEB_EXPORT marks a C function of the page's bindings that JavaScript calls: kept in
// the module by Emscripten's link. A native build (the fuzz target, the tests) compiles the
// same bindings, where the mark means nothing.
#pragma once

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define QUORLIN_WEB_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define QUORLIN_WEB_EXPORT
#endif
