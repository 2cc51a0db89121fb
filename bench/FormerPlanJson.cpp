// SPDX-License-Identifier: MIT
#include "bench/FormerPlanJson.h"

#include <algorithm>
#include <map>
#include <utility>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/rtl/IdGlobal.h>

namespace quorlin_web {

namespace {

using quorlin::EIdException;
using quorlin::TIpNetwork;
using quorlin::TReserveMode;
using quorlin::TSubnetPlan;

// Deeper than any design (33 levels of subnets under two of the file's own): a value nested
// deeper is refused before the reader's stack grows with it.
constexpr int kMaxDepth = 40;
// The most bytes of a hostile text quoted in a message.
constexpr size_t kMaxQuoted = 40;

// Text as a message quotes it: at most kMaxQuoted bytes, cut at a character's start.
std::string Quoted(std::string_view Text) {
  // A text of up to kMaxQuoted bytes is quoted whole; a longer one is cut and ends with an
  // ellipsis inside the quotes.
  if (Text.size() <= kMaxQuoted) return "\"" + std::string(Text) + "\"";
  // Text has more than kMaxQuoted bytes here, so Text[Cut] is in range. Stepping back over bytes
  // of the form 10xxxxxx leaves Cut at a character's first byte, so the cut never splits a
  // multi-byte character.
  size_t Cut = kMaxQuoted;
  while (Cut > 0 && (static_cast<unsigned char>(Text[Cut]) & 0xC0) == 0x80) --Cut;
  return "\"" + std::string(Text.substr(0, Cut)) + "…\"";
}

bool IsHex(char C) {
  return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F');
}

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return C - 'A' + 10;
}

// Code must be at most 0x10FFFF, since four bytes carry 21 bits. For example, U+00E9 goes to the
// two-byte branch and becomes 0xC3 0xA9.
void AppendUtf8(std::string& Out, uint32_t Code) {
  if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Out += static_cast<char>(0xC0 | (Code >> 6));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Out += static_cast<char>(0xE0 | (Code >> 12));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Code >> 18));
    Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

// The length of the well-formed UTF-8 sequence at Text[At], 0 when there is none.
size_t Utf8Length(std::string_view Text, size_t At) {
  // A byte past the end reads as 0, and 0 fails every continuation test, so a sequence cut short
  // by the end of the text yields 0.
  const auto Byte = [&](size_t I) {
    return I < Text.size() ? static_cast<unsigned char>(Text[I]) : 0;
  };
  const unsigned Lead = Byte(At);
  const auto Cont = [&](size_t I, unsigned Low = 0x80, unsigned High = 0xBF) {
    const unsigned B = Byte(I);
    return B >= Low && B <= High;
  };
  if (Lead < 0x80) return 1;
  // 0xC0 and 0xC1 are refused because they could only start overlong forms of ASCII.
  if (Lead >= 0xC2 && Lead <= 0xDF) return Cont(At + 1) ? 2 : 0;
  if (Lead >= 0xE0 && Lead <= 0xEF) {
    // After 0xE0 the second byte must be at least 0xA0, which refuses overlong forms. After 0xED
    // it must be at most 0x9F, which refuses the surrogates U+D800 to U+DFFF.
    const unsigned Low = Lead == 0xE0 ? 0xA0 : 0x80, High = Lead == 0xED ? 0x9F : 0xBF;
    return Cont(At + 1, Low, High) && Cont(At + 2) ? 3 : 0;
  }
  if (Lead >= 0xF0 && Lead <= 0xF4) {
    // After 0xF0 the second byte must be at least 0x90, which refuses overlong forms. After 0xF4
    // it must be at most 0x8F, which keeps code points at or below U+10FFFF. Leads above 0xF4 fall
    // through to 0.
    const unsigned Low = Lead == 0xF0 ? 0x90 : 0x80, High = Lead == 0xF4 ? 0x8F : 0xBF;
    return Cont(At + 1, Low, High) && Cont(At + 2) && Cont(At + 3) ? 4 : 0;
  }
  return 0;
}

// A reader of JSON text that holds its position; every fault raises EIdException.
class TReader {
 public:
  // FText only views Text, so the caller's text must outlive the reader.
  explicit TReader(std::string_view Text) : FText(Text) {
    if (Text.size() > kMaxJsonBytes) {
      throw EIdException("The JSON text is larger than 32 MB.");
    }
    if (FText.substr(0, 3) == "\xEF\xBB\xBF") FAt = 3;  // a byte order mark from an editor
  }

  // The position in the message is 1-based, so a fault at FAt 0 is reported at byte 1.
  [[noreturn]] void Fail(std::string_view Why) const {
    throw EIdException("The text is no JSON: " + std::string(Why) + " at byte " +
                       std::to_string(FAt + 1) + ".");
  }

  // The next character after white space, or '\0' at the end.
  char Peek() {
    // Only the four JSON white-space characters are passed over. FAt stays on the returned
    // character, so Take and Expect consume it only after they have matched it.
    while (FAt < FText.size() &&
           (FText[FAt] == ' ' || FText[FAt] == '\t' || FText[FAt] == '\n' || FText[FAt] == '\r')) {
      ++FAt;
    }
    return FAt < FText.size() ? FText[FAt] : '\0';
  }
  bool Take(char C) {
    if (Peek() != C) return false;
    ++FAt;
    return true;
  }
  void Expect(char C) {
    if (!Take(C)) Fail(std::string("'") + C + "' expected");
  }
  void ExpectEnd() {
    if (Peek() != '\0') Fail("text after the end of the value");
  }

  std::string String() {
    Expect('"');
    std::string Out;
    for (;;) {
      if (FAt >= FText.size()) Fail("a string without its end");
      const auto C = static_cast<unsigned char>(FText[FAt]);
      if (C == '"') {
        ++FAt;
        return Out;
      }
      // JSON needs raw bytes below 0x20 to be escaped. Tab and newline inside a string are refused
      // here.
      if (C < 0x20) Fail("a control character in a string");
      if (C == '\\') {
        Escape(Out);
        continue;
      }
      const size_t N = Utf8Length(FText, FAt);
      if (N == 0) Fail("text that is not UTF-8");
      Out.append(FText.substr(FAt, N));
      FAt += N;
    }
  }

  // Passes over any value.
  void Skip(int Depth) {
    // Depth grows by one for each nested array or object, so deep nesting ends in a fault rather
    // than in a deep recursion.
    if (Depth > kMaxDepth) Fail("values nested too deeply");
    const char C = Peek();
    if (C == '"') {
      String();
    } else if (C == '{' || C == '[') {
      const char Close = C == '{' ? '}' : ']';
      ++FAt;
      // An empty object or array closes at once, without looking for a member.
      if (Take(Close)) return;
      do {
        if (C == '{') {
          String();
          Expect(':');
        }
        Skip(Depth + 1);
      } while (Take(','));
      Expect(Close);
    } else if (!Word("true") && !Word("false") && !Word("null") && !Number()) {
      Fail("a value expected");
    }
  }

  // A string value, or the text of a number (config_version 2 as well as "2").
  std::string Scalar() {
    // For a number, the returned text is the number's bytes as written, so 2 gives "2" but 2.0
    // gives "2.0".
    if (Peek() == '"') return String();
    const size_t Start = FAt;
    if (!Number()) Fail("a string expected");
    return std::string(FText.substr(Start, FAt - Start));
  }

 private:
  bool Word(std::string_view W) {
    // substr clamps at the end of the text, so a word cut short by the end compares unequal and no
    // bytes are taken.
    if (FText.substr(FAt, W.size()) != W) return false;
    FAt += W.size();
    return true;
  }
  // Number takes any run of the characters + - 0-9 . e E and returns false only when the run is
  // empty.
  bool Number() {
    const size_t Start = FAt;
    while (FAt < FText.size() &&
           std::string_view("+-0123456789.eE").find(FText[FAt]) != std::string_view::npos) {
      ++FAt;
    }
    return FAt > Start;
  }
  uint32_t Hex4() {
    // Checking the length first means the loop never reads past the end of the text.
    if (FAt + 4 > FText.size()) Fail("a short \\u escape");
    uint32_t Code = 0;
    for (int I = 0; I < 4; ++I) {
      const char H = FText[FAt++];
      if (!IsHex(H)) Fail("a bad \\u escape");
      Code = Code * 16 + static_cast<uint32_t>(HexValue(H));
    }
    return Code;
  }
  void Escape(std::string& Out) {
    // On entry FAt rests on the backslash that String saw.
    ++FAt;  // the backslash
    if (FAt >= FText.size()) Fail("a string without its end");
    const char E = FText[FAt++];
    switch (E) {
      case '"':
        Out += '"';
        return;
      case '\\':
        Out += '\\';
        return;
      case '/':
        Out += '/';
        return;
      case 'b':
        Out += '\b';
        return;
      case 'f':
        Out += '\f';
        return;
      case 'n':
        Out += '\n';
        return;
      case 'r':
        Out += '\r';
        return;
      case 't':
        Out += '\t';
        return;
      case 'u':
        break;
      default:
        Fail("a bad escape");
    }
    uint32_t Code = Hex4();
    // A surrogate only counts in its pair; alone it stands for a character that is not there.
    if (Code >= 0xD800 && Code <= 0xDBFF && FText.substr(FAt, 2) == "\\u") {
      const size_t Back = FAt;
      FAt += 2;
      const uint32_t Low = Hex4();
      if (Low >= 0xDC00 && Low <= 0xDFFF) {
        AppendUtf8(Out, 0x10000 + ((Code - 0xD800) << 10) + (Low - 0xDC00));
        return;
      }
      FAt = Back;
    }
    // A lone high or low surrogate becomes U+FFFD, so the output stays valid UTF-8.
    if (Code >= 0xD800 && Code <= 0xDFFF) Code = 0xFFFD;
    AppendUtf8(Out, Code);
  }

  std::string_view FText;
  size_t FAt = 0;
};

std::string CheckedNote(std::string Note, TIpNetwork Subnet) {
  if (Note.size() > kMaxNoteBytes) {
    throw EIdException("The note of " + SubnetText(Subnet) + " is longer than 4,096 bytes.");
  }
  return Note;
}

// "#rrggbb" in lower case ("#rgb" widened), "" for none.
std::string CheckedColour(std::string_view Colour, TIpNetwork Subnet) {
  if (Colour.empty()) return {};
  const bool Short = Colour.size() == 4, Long = Colour.size() == 7;
  // Only "#" followed by 3 or 6 hex digits is accepted. An empty colour was already returned as
  // "none" above.
  if ((Short || Long) && Colour[0] == '#' && std::all_of(Colour.begin() + 1, Colour.end(), IsHex)) {
    std::string Out = "#";
    for (size_t I = 1; I < Colour.size(); ++I) {
      // OR-ing in 0x20 lowercases A to F and leaves digits unchanged, because 0x30 to 0x39 already
      // have that bit set. For example, "#A1f" becomes "#aa11ff".
      const char Lower = static_cast<char>(Colour[I] | 0x20);
      Out += Lower;
      if (Short) Out += Lower;
    }
    return Out;
  }
  throw EIdException("The colour of " + SubnetText(Subnet) + " is no #rrggbb colour.");
}

std::optional<TReserveMode> ModeOfName(std::string Name) {
  // ASCII letters are uppercased first, so "aws", "Aws" and "AWS" all match.
  for (char& C : Name) C = static_cast<char>(C >= 'a' && C <= 'z' ? C - 32 : C);
  if (Name == "STANDARD") return quorlin::ID_RESERVE_STANDARD;
  if (Name == "AWS") return quorlin::ID_RESERVE_AWS;
  if (Name == "AZURE") return quorlin::ID_RESERVE_AZURE;
  if (Name == "OCI") return quorlin::ID_RESERVE_OCI;
  return std::nullopt;
}

// The subnets of one node of the file's tree: a leaf with its note and colour, or a network
// that holds its two halves, which the reader splits in the plan as it meets them (in
// address order, so that each is one of the plan's subnets when it is split).
class TTreeReader {
 public:
  // The reader, plan and notes are held by reference and must outlive this object. Node reads its
  // value from R's current position.
  TTreeReader(TReader& Reader, TSubnetPlan& Plan, std::vector<TSubnetNote>& Notes)
      : R(Reader), FPlan(Plan), FNotes(Notes) {}

  // Net must already be a subnet of FPlan when Node is called. The root is one from the plan's
  // construction; each child becomes one through the Split just before its recursive call.
  void Node(TIpNetwork Net) {
    R.Expect('{');
    bool Split = false;
    bool Seen[2] = {false, false};
    std::string Note, Colour;
    if (!R.Take('}')) {
      do {
        const std::string Key = R.String();
        R.Expect(':');
        if (Key == "_note") {
          if (R.Peek() != '"') R.Fail("a string expected");
          Note = CheckedNote(R.String(), Net);
        } else if (Key == "_color") {
          if (R.Peek() != '"') R.Fail("a string expected");
          Colour = CheckedColour(R.String(), Net);
        } else if (!Key.empty() && Key[0] == '_') {
          R.Skip(0);  // what else the other planner keeps of a subnet
        } else {
          const bool Upper = Half(Net, Key);
          // Upper is a bool, so it indexes Seen directly: [0] is the lower half and [1] the upper
          // half.
          if (Seen[Upper]) throw EIdException(Key + " appears twice in " + SubnetText(Net) + ".");
          // The split happens once, at the first half met. The second half is already a plan
          // subnet by then.
          if (!Split) FPlan.Split(Net);
          Split = true;
          Seen[Upper] = true;
          Node(*ParseSubnet(Key));
        }
      } while (R.Take(','));
      R.Expect('}');
    }
    // A node that was split but names only one half is refused.
    if (Split && !(Seen[0] && Seen[1])) {
      throw EIdException(SubnetText(Net) + " holds only one of its halves.");
    }
    // A _note or _color on a split node is read and checked but not kept. Only leaves with a
    // non-empty note or colour are recorded.
    if (!Split && (!Note.empty() || !Colour.empty())) {
      if (FNotes.size() == kMaxNotes) {
        throw EIdException("The design holds more than 65,536 notes.");
      }
      FNotes.push_back({Net, std::move(Note), std::move(Colour)});
    }
  }

 private:
  // Whether Key is the upper half of Net (false for the lower); raises EIdException when it
  // is neither.
  static bool Half(TIpNetwork Net, std::string_view Key) {
    const std::optional<TIpNetwork> Child = ParseSubnet(Key);
    if (Child && Net.Length < 32 && Child->Length == Net.Length + 1) {
      const uint32_t Bit = uint32_t{1} << (31 - Net.Length);
      if (Child->Address == Net.Address) return false;
      if (Child->Address == (Net.Address | Bit)) return true;
    }
    throw EIdException(SubnetText(Net) + " holds " + Quoted(Key) +
                       ", which is not one of its halves.");
  }

  TReader& R;
  TSubnetPlan& FPlan;
  std::vector<TSubnetNote>& FNotes;
};

void AppendJsonString(std::string& Out, std::string_view Text) {
  Out += '"';
  for (const char C : Text) {
    const auto U = static_cast<unsigned char>(C);
    if (C == '"' || C == '\\') {
      Out += '\\';
      Out += C;
    } else if (C == '\n') {
      Out += "\\n";
    } else if (C == '\r') {
      Out += "\\r";
    } else if (C == '\t') {
      Out += "\\t";
    } else if (U < 0x20) {
      static const char kDigits[] = "0123456789abcdef";
      Out += "\\u00";
      Out += kDigits[U >> 4];
      Out += kDigits[U & 15];
    } else {
      Out += C;
    }
  }
  Out += '"';
}

using TNoteIndex = std::map<std::pair<uint32_t, uint32_t>, const TSubnetNote*>;

// Each entry points into Notes, so Notes must outlive the index and must not be resized while it
// is used. When a subnet appears twice, the later note wins.
TNoteIndex IndexNotes(const std::vector<TSubnetNote>& Notes) {
  TNoteIndex Index;
  for (const TSubnetNote& N : Notes) Index[{N.Subnet.Address, N.Subnet.Length}] = &N;
  return Index;
}

const TSubnetNote* NoteOf(const TNoteIndex& Index, TIpNetwork Subnet) {
  const auto Found = Index.find({Subnet.Address, Subnet.Length});
  return Found == Index.end() ? nullptr : Found->second;
}

void CheckExportSize(const TSubnetPlan& Plan) {
  if (Plan.size() > kMaxExportSubnets) {
    throw EIdException("The plan holds " + std::to_string(Plan.size()) +
                       " subnets; an export takes at most 262,144.");
  }
}

// Writes Net's node of the tree, Indent spaces in, reading the plan's subnets from At on.
class TTreeWriter {
 public:
  TTreeWriter(std::string& Out, const TNoteIndex& Notes, TSubnetPlan::const_iterator At)
      : FOut(Out), FNotes(Notes), FAt(At) {}

  // At each call FAt is taken to point at the first plan subnet inside Net. If that subnet has
  // Net's length, it is Net itself and is written as a leaf. Otherwise Net is written as its two
  // halves, lower half first, which needs the plan to yield its subnets in that same order.
  void Node(TIpNetwork Net, int Indent) {
    Line(Indent);
    AppendJsonString(FOut, SubnetText(Net));
    FOut += ": {";
    if ((*FAt).Length == Net.Length) {
      const TSubnetNote* N = NoteOf(FNotes, Net);
      ++FAt;
      bool First = true;
      for (const auto& [Key, Value] :
           {std::pair<const char*, const std::string*>{"_note", N ? &N->Note : nullptr},
            {"_color", N ? &N->Colour : nullptr}}) {
        // Missing or empty values are left out. A leaf with neither a note nor a colour is written
        // as "{}" on its key's line.
        if (Value == nullptr || Value->empty()) continue;
        if (!First) FOut += ',';
        First = false;
        Line(Indent + 2);
        AppendJsonString(FOut, Key);
        FOut += ": ";
        AppendJsonString(FOut, *Value);
      }
      // The closing brace goes on a line of its own only when a member was written.
      if (!First) Line(Indent);
      FOut += '}';
      return;
    }
    // Each half's call advances FAt past every subnet inside that half, so the upper half starts
    // at the right subnet.
    const uint32_t Bit = uint32_t{1} << (31 - Net.Length);
    Node({Net.Address, Net.Length + 1}, Indent + 2);
    FOut += ',';
    Node({Net.Address | Bit, Net.Length + 1}, Indent + 2);
    Line(Indent);
    FOut += '}';
  }

 private:
  void Line(int Indent) {
    FOut += '\n';
    FOut.append(static_cast<size_t>(Indent), ' ');
  }

  std::string& FOut;
  const TNoteIndex& FNotes;
  TSubnetPlan::const_iterator FAt;
};

void AppendCsvField(std::string& Out, std::string_view Field, bool Guard) {
  std::string Text(Field);
  // A spreadsheet runs a cell that starts so as a formula.
  if (Guard && !Text.empty() &&
      std::string_view("=+-@\t\r").find(Text[0]) != std::string_view::npos) {
    Text.insert(0, 1, '\'');
  }
  // A field with a comma, quote, CR or LF is wrapped in quotes, and each inner quote is doubled.
  // For example, a"b,c becomes "a""b,c".
  if (Text.find_first_of(",\"\r\n") == std::string::npos) {
    Out += Text;
    return;
  }
  Out += '"';
  for (const char C : Text) {
    if (C == '"') Out += '"';
    Out += C;
  }
  Out += '"';
}

}  // namespace

std::string SubnetText(TIpNetwork Subnet) {
  return quorlin::DottedQuad(Subnet.Address) + "/" + std::to_string(Subnet.Length);
}

std::optional<TIpNetwork> ParseSubnet(std::string_view Text) {
  // A decimal of 1 to MaxDigits digits without a leading zero, at most Max.
  const auto Decimal = [](std::string_view Digits, size_t MaxDigits,
                          uint32_t Max) -> std::optional<uint32_t> {
    // The check on leading zeros refuses forms such as "010". MaxDigits keeps Value far below
    // overflow before it is compared with Max.
    if (Digits.empty() || Digits.size() > MaxDigits || (Digits.size() > 1 && Digits[0] == '0')) {
      return std::nullopt;
    }
    uint32_t Value = 0;
    for (const char C : Digits) {
      if (C < '0' || C > '9') return std::nullopt;
      Value = Value * 10 + static_cast<uint32_t>(C - '0');
    }
    if (Value > Max) return std::nullopt;
    return Value;
  };
  const size_t Slash = Text.find('/');
  if (Slash == std::string_view::npos) return std::nullopt;
  const std::optional<uint32_t> Length = Decimal(Text.substr(Slash + 1), 2, 32);
  if (!Length) return std::nullopt;
  std::string_view Rest = Text.substr(0, Slash);
  uint32_t Address = 0;
  for (int Octet = 0; Octet < 4; ++Octet) {
    // The first three octets end at a dot and the fourth takes the rest of Rest. So "1.2.3.4.5/8"
    // fails, because "4.5" holds a non-digit.
    const size_t Dot = Octet < 3 ? Rest.find('.') : Rest.size();
    if (Dot == std::string_view::npos) return std::nullopt;
    const std::optional<uint32_t> Value = Decimal(Rest.substr(0, Dot), 3, 255);
    if (!Value) return std::nullopt;
    Address = (Address << 8) | *Value;
    Rest.remove_prefix(Octet < 3 ? Dot + 1 : Dot);
  }
  if ((Address & ~quorlin::MaskOfLength(*Length)) != 0) return std::nullopt;
  return TIpNetwork{Address, *Length};
}

// Any mode outside the three listed cases is named "Standard".
const char* ModeName(TReserveMode Mode) noexcept {
  switch (Mode) {
    case quorlin::ID_RESERVE_AWS:
      return "AWS";
    case quorlin::ID_RESERVE_AZURE:
      return "Azure";
    case quorlin::ID_RESERVE_OCI:
      return "OCI";
    default:
      return "Standard";
  }
}

// Top-level keys may come in any order, and unknown keys are passed over. The version, base, mode
// and size checks run only after the whole text has been read, because a key can appear after the
// ones it is checked against.
TDesign ReadDesignJson(std::string_view Text) {
  TReader R(Text);
  std::optional<std::string> Version, ModeText, Base;
  std::optional<TSubnetPlan> Plan;
  std::vector<TSubnetNote> Notes;
  bool HaveMode = false;
  R.Expect('{');
  if (!R.Take('}')) {
    do {
      const std::string Key = R.String();
      R.Expect(':');
      const auto Once = [&](bool Had) {
        if (Had) throw EIdException("The design names \"" + Key + "\" twice.");
      };
      if (Key == "config_version") {
        Once(Version.has_value());
        Version = R.Scalar();
      } else if (Key == "operating_mode") {
        Once(HaveMode);
        HaveMode = true;
        // A value that starts with 'n' is passed to Skip, which accepts it only if it is the word
        // null.
        if (R.Peek() == 'n') {
          R.Skip(0);  // null: the standard mode
        } else {
          ModeText = R.Scalar();
        }
      } else if (Key == "base_network") {
        Once(Base.has_value());
        if (R.Peek() != '"') R.Fail("a string expected");
        Base = R.String();
      } else if (Key == "subnets") {
        Once(Plan.has_value());
        R.Expect('{');
        // The subnets object must hold exactly one key: the root network, whose value is the tree.
        if (R.Peek() == '}') throw EIdException("The design holds no subnets.");
        const std::string Root = R.String();
        const std::optional<TIpNetwork> RootNet = ParseSubnet(Root);
        if (!RootNet)
          throw EIdException("The subnets start at " + Quoted(Root) +
                             ", which is no network such as 10.0.0.0/16.");
        R.Expect(':');
        Plan.emplace(*RootNet);
        TTreeReader(R, *Plan, Notes).Node(*RootNet);
        if (R.Peek() == ',') throw EIdException("The design holds more than one base network.");
        R.Expect('}');
      } else {
        R.Skip(0);
      }
    } while (R.Take(','));
    R.Expect('}');
  }
  R.ExpectEnd();
  if (!Version) throw EIdException("The design has no \"config_version\".");
  // The version is compared as text, so 2 and "2" pass but 2.0 does not.
  if (*Version != "2") {
    throw EIdException("The design's config_version is " + Quoted(*Version) +
                       "; this page reads version \"2\".");
  }
  if (!Plan) throw EIdException("The design has no \"subnets\".");
  const std::string RootText = SubnetText(Plan->GetBase());
  if (Base && *Base != RootText) {
    throw EIdException("The design's base_network " + Quoted(*Base) +
                       " is not the network its subnets start at, " + RootText + ".");
  }
  TReserveMode Mode = quorlin::ID_RESERVE_STANDARD;
  if (ModeText) {
    const std::optional<TReserveMode> Found = ModeOfName(*ModeText);
    if (!Found) {
      throw EIdException("The design's operating_mode " + Quoted(*ModeText) +
                         " is none of AWS, AZURE and OCI.");
    }
    Mode = *Found;
  }
  const uint32_t Smallest = quorlin::SmallestSubnetLength(Mode);
  // Each mode has its own smallest subnet. A design whose deepest subnet is longer than the mode
  // allows is refused.
  if (Plan->GetLongestLength() > Smallest) {
    throw EIdException(std::string("The design's mode ") + ModeName(Mode) +
                       " allows subnets down to /" + std::to_string(Smallest) +
                       ", but it holds a /" + std::to_string(Plan->GetLongestLength()) + ".");
  }
  if (Plan->GetRunCount() > TSubnetPlan::kMaxRuns) {
    throw EIdException("The design holds more subnets than a link can carry.");
  }
  return TDesign{std::move(*Plan), Mode, std::move(Notes)};
}

std::string WriteDesignJson(const TSubnetPlan& Plan, TReserveMode Mode,
                            const std::vector<TSubnetNote>& Notes) {
  CheckExportSize(Plan);
  const TNoteIndex Index = IndexNotes(Notes);
  std::string Out = "{\n  \"config_version\": \"2\",";
  // The standard mode is left out, and a reader defaults to it. Other names are uppercased, so
  // "Azure" is written as "AZURE", which ModeOfName reads back.
  if (Mode != quorlin::ID_RESERVE_STANDARD) {
    std::string Name = ModeName(Mode);
    for (char& C : Name) C = static_cast<char>(C >= 'a' && C <= 'z' ? C - 32 : C);
    Out += "\n  \"operating_mode\": \"" + Name + "\",";
  }
  Out += "\n  \"base_network\": ";
  AppendJsonString(Out, SubnetText(Plan.GetBase()));
  Out += ",\n  \"subnets\": {";
  // The root node is written four spaces in, inside "subnets". Its walk consumes the plan's
  // subnets from the start.
  TTreeWriter(Out, Index, Plan.begin()).Node(Plan.GetBase(), 4);
  Out += "\n  }\n}\n";
  return Out;
}

void AppendSubnetColumns(std::string& Out, quorlin::TIpNetwork Subnet, quorlin::TReserveMode Mode,
                         char Separator) {
  // The columns are: the subnet, its first and last address, its first and last usable address,
  // and its usable count.
  const quorlin::TSubnetFacts Facts = quorlin::TSubnetFacts::Of(Subnet);
  const quorlin::TUsableRange Usable = Facts.Usable(Mode);
  Out += SubnetText(Subnet);
  for (const uint32_t Address : {Facts.Network, Facts.Broadcast}) {
    Out += Separator;
    Out += quorlin::DottedQuad(Address);
  }
  for (const uint32_t Address : {Usable.First, Usable.Last}) {
    Out += Separator;
    // With no usable hosts the two usable columns stay empty, but their separators are still
    // written, so every row keeps the same number of columns.
    if (Usable.Count > 0) Out += quorlin::DottedQuad(Address);
  }
  Out += Separator;
  Out += std::to_string(Usable.Count);
}

std::string WriteDesignCsv(const TSubnetPlan& Plan, TReserveMode Mode,
                           const std::vector<TSubnetNote>& Notes) {
  CheckExportSize(Plan);
  const TNoteIndex Index = IndexNotes(Notes);
  // Rows end in CRLF. Only the note is written; the colour is not exported to CSV.
  std::string Out = "Subnet,First address,Last address,First usable,Last usable,Hosts,Note\r\n";
  for (const TIpNetwork Subnet : Plan) {
    AppendSubnetColumns(Out, Subnet, Mode, ',');
    Out += ',';
    if (const TSubnetNote* N = NoteOf(Index, Subnet)) AppendCsvField(Out, N->Note, true);
    Out += "\r\n";
  }
  return Out;
}

// The input is an array of [subnet, note, colour] triples. An empty colour means none, and an
// empty array gives no notes.
std::vector<TSubnetNote> ReadNotesJson(std::string_view Text) {
  TReader R(Text);
  std::vector<TSubnetNote> Notes;
  R.Expect('[');
  if (!R.Take(']')) {
    do {
      R.Expect('[');
      const std::string Key = R.String();
      const std::optional<TIpNetwork> Subnet = ParseSubnet(Key);
      if (!Subnet) throw EIdException(Quoted(Key) + " is no subnet such as 10.0.0.0/16.");
      R.Expect(',');
      std::string Note = CheckedNote(R.String(), *Subnet);
      R.Expect(',');
      std::string Colour = CheckedColour(R.String(), *Subnet);
      R.Expect(']');
      if (Notes.size() == kMaxNotes) throw EIdException("The design holds more than 65,536 notes.");
      Notes.push_back({*Subnet, std::move(Note), std::move(Colour)});
    } while (R.Take(','));
    R.Expect(']');
  }
  R.ExpectEnd();
  return Notes;
}

std::string WriteNotesJson(const std::vector<TSubnetNote>& Notes) {
  std::string Out = "[";
  for (const TSubnetNote& N : Notes) {
    // Out starts as "[", so a size above 1 means at least one triple has already been written and
    // needs a comma before the next.
    if (Out.size() > 1) Out += ',';
    Out += '[';
    AppendJsonString(Out, SubnetText(N.Subnet));
    Out += ',';
    AppendJsonString(Out, N.Note);
    Out += ',';
    AppendJsonString(Out, N.Colour);
    Out += ']';
  }
  Out += ']';
  return Out;
}

}  // namespace quorlin_web
