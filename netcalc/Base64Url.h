// SPDX-License-Identifier: MIT
// The base64url alphabet (RFC 4648, section 5) that the plan's and the design's texts are
// written in: URL-safe, so that a link carries them as they are.
#pragma once

namespace quorlin {

// The digit of each value 0..63.
inline constexpr char kBase64UrlDigits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The value of digit C, -1 for a character that is no digit.
constexpr int Base64UrlValue(char C) noexcept {
  if (C >= 'A' && C <= 'Z') return C - 'A';
  if (C >= 'a' && C <= 'z') return C - 'a' + 26;
  if (C >= '0' && C <= '9') return C - '0' + 52;
  if (C == '-') return 62;
  if (C == '_') return 63;
  return -1;
}

}  // namespace quorlin
