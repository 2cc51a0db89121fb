// SPDX-License-Identifier: MIT
// The page's module has no main (it is linked with -sINVOKE_RUN=0): the page calls the
// functions of the bindings' library (quorlin_web_bindings), which its export list keeps.
// A program needs one source of its own, and this is it.
namespace quorlin_web {}
