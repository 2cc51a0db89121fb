// SPDX-License-Identifier: MIT
#include <quorlin/rtl/IdGlobal.h>

#include <quorlin/rtl/IntConversion.h>
#include <quorlin/rtl/RtlConsts.h>
#include <quorlin/rtl/TextUtils.h>

namespace quorlin {

// Trimming happens before StrToInt, so a refused text is named trimmed in the EConvertError
// message. StrToInt quotes the text it receives.
int32_t IdStrToInt(std::string_view S) { return StrToInt(TrimView(S)); }

// Returns the part before the first ADelim and leaves AInput just past that delimiter. With no
// hit, or with an empty ADelim, the whole input is the piece and AInput becomes empty. For
// example, "a::b::c" with "::" gives "a" and leaves "b::c".
std::string_view FetchView(std::string_view& AInput, std::string_view ADelim) {
  const size_t Hit = ADelim.empty() ? std::string_view::npos : AInput.find(ADelim);
  std::string_view Piece = AInput.substr(0, Hit);
  // npos plus the delimiter size would wrap around, so the no-hit case empties AInput directly.
  AInput = Hit == std::string_view::npos ? std::string_view() : AInput.substr(Hit + ADelim.size());
  return Piece;
}

std::string Fetch(std::string& AInput, std::string_view ADelim) {
  std::string_view Rest = AInput;
  // The piece is copied before anything is erased, so a copy that fails leaves AInput whole.
  std::string Piece = OutOfMemoryAsError([&] { return std::string(FetchView(Rest, ADelim)); });
  // Rest views AInput's buffer, so the consumed length is the difference of the two sizes.
  AInput.erase(0, AInput.size() - Rest.size());  // erasing allocates nothing
  return Piece;
}

size_t IdPos(std::string_view ASubStr, std::string_view S) {
  if (ASubStr.empty()) return 0;
  const size_t Hit = S.find(ASubStr);
  return Hit == std::string_view::npos ? 0 : Hit + 1;
}

bool TextIsSame(std::string_view A, std::string_view B) noexcept { return SameText(A, B); }

bool TextStartsWith(std::string_view S, std::string_view SubS) noexcept {
  // The size check comes first so that the prefix slice of S is exactly as long as SubS.
  return S.size() >= SubS.size() && SameText(S.substr(0, SubS.size()), SubS);
}

}  // namespace quorlin
