// SPDX-License-Identifier: MIT
#include <quorlin/rtl/Format.h>

#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/IntConversion.h>

namespace quorlin {

// Unsigned values reinterpret FNumber as uint64_t, so a large unsigned number prints as positive.
void TFormatArg::AppendTo(std::string& Out) const {
  if (FIsText) {
    Out.append(FText);
  } else if (FUnsigned) {
    Out.append(UIntToStr(static_cast<uint64_t>(FNumber)));
  } else {
    Out.append(IntToStr(FNumber));
  }
}

namespace {

// "%%" gives "%". Both "%s" and "%d" take the next argument as it is, whatever its kind. With no
// argument left, or any other letter, or a final "%", the text is copied unchanged, and surplus
// arguments are ignored. For example, "%d%% of %s" with {5} gives "5% of %s".
std::string FormatText(std::string_view Fmt, std::initializer_list<TFormatArg> Args) {
  std::string Out;
  // Reserves room for the format plus about 16 characters per argument, which is a guess and not a
  // limit.
  Out.reserve(Fmt.size() + 16 * Args.size());
  const TFormatArg* Next = Args.begin();
  for (size_t I = 0; I < Fmt.size(); ++I) {
    char C = Fmt[I];
    if (C != '%' || I + 1 == Fmt.size()) {
      Out.push_back(C);
      continue;
    }
    char Conversion = Fmt[I + 1];
    if (Conversion == '%') {
      Out.push_back('%');
      ++I;
    } else if ((Conversion == 's' || Conversion == 'd') && Next != Args.end()) {
      Next->AppendTo(Out);
      ++Next;
      ++I;
    } else {
      Out.push_back(C);
    }
  }
  return Out;
}

}  // namespace

std::string Format(std::string_view Fmt, std::initializer_list<TFormatArg> Args) {
  // Messages quote texts as they were given, which may be larger than the memory left.
  return OutOfMemoryAsError([&] { return FormatText(Fmt, Args); });
}

}  // namespace quorlin
