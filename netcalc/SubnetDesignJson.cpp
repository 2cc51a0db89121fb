// SPDX-License-Identifier: MIT
// TSubnetDesign's JSON: ToJson and FromJson, through RapidJSON (doc/json.md: the form, what
// is refused, and why this library). Only the design's public members are used: the reader
// builds the design as the text's tree unfolds (a network's first half met splits it; a
// subnet's object closed gives it its note and colour), and the writer walks each base's plan.
//
// The text is hostile until read: RapidJSON's reader is iterative (its nesting lives on the
// heap, never the call stack), the handler refuses nesting past kMaxDepth, and every string
// is checked to be UTF-8 after its escapes are decoded.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/NetworkList.h>
#include <quorlin/netcalc/SubnetDesign.h>
#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/IdGlobal.h>
#include <quorlin/rtl/IntConversion.h>

namespace quorlin {

namespace {

// Deeper than any design: the top object, base_networks, one base, its subnets and 33
// levels of subnets make 37. A text nested deeper is refused as it is read.
constexpr size_t kMaxDepth = 40;
// The most bytes of a hostile text quoted in a message.
constexpr size_t kMaxQuoted = 40;

// Text as a message quotes it: at most kMaxQuoted bytes, cut at a character's start.
std::string Quoted(std::string_view Text) {
  if (Text.size() <= kMaxQuoted) return "\"" + std::string(Text) + "\"";
  size_t Cut = kMaxQuoted;
  while (Cut > 0 && (static_cast<unsigned char>(Text[Cut]) & 0xC0) == 0x80) --Cut;
  return "\"" + std::string(Text.substr(0, Cut)) + "…\"";
}

// The network of a text as CidrText writes it (no host bits, no spaces, no leading zeros),
// or nothing.
std::optional<TIpNetwork> ParseSubnet(std::string_view Text) {
  // A decimal of 1 to MaxDigits digits without a leading zero, at most Max.
  const auto Decimal = [](std::string_view Digits, size_t MaxDigits,
                          uint32_t Max) -> std::optional<uint32_t> {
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
    const size_t Dot = Octet < 3 ? Rest.find('.') : Rest.size();
    if (Dot == std::string_view::npos) return std::nullopt;
    const std::optional<uint32_t> Value = Decimal(Rest.substr(0, Dot), 3, 255);
    if (!Value) return std::nullopt;
    Address = (Address << 8) | *Value;
    Rest.remove_prefix(Octet < 3 ? Dot + 1 : Dot);
  }
  if ((Address & ~MaskOfLength(*Length)) != 0) return std::nullopt;
  return TIpNetwork{Address, *Length};
}

// The mode whose JSON name is Name, in any case; nullptr for none.
const TReserveModeInfo* ModeOfJsonName(std::string_view Name) {
  for (const TReserveModeInfo& Info : kReserveModes) {
    const std::string_view Json = Info.JsonName;
    if (Json.size() == Name.size() &&
        std::equal(Json.begin(), Json.end(), Name.begin(), [](char A, char B) {
          return A == (B >= 'a' && B <= 'z' ? static_cast<char>(B - 32) : B);
        })) {
      return &Info;
    }
  }
  return nullptr;
}

// "STANDARD, AWS, AZURE and OCI", from the table of modes.
std::string JsonModeNames() {
  std::string Names;
  const size_t Count = std::size(kReserveModes);
  for (size_t I = 0; I < Count; ++I) {
    if (I > 0) Names += I + 1 == Count ? " and " : ", ";
    Names += kReserveModes[I].JsonName;
  }
  return Names;
}

// What RapidJSON's error means, as the message says it.
const char* WhyNotJson(rapidjson::ParseErrorCode Code) {
  switch (Code) {
    case rapidjson::kParseErrorDocumentEmpty:
      return "no value";
    case rapidjson::kParseErrorDocumentRootNotSingular:
      return "text after the end of the value";
    case rapidjson::kParseErrorValueInvalid:
      return "a value expected";
    case rapidjson::kParseErrorObjectMissName:
      return "a name in quotes expected";
    case rapidjson::kParseErrorObjectMissColon:
      return "':' expected";
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
      return "',' or '}' expected";
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
      return "',' or ']' expected";
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
      return "a bad \\u escape";
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
      return "a surrogate \\u escape without its pair";
    case rapidjson::kParseErrorStringEscapeInvalid:
      return "a bad escape";
    case rapidjson::kParseErrorStringMissQuotationMark:
      return "a string without its end";
    case rapidjson::kParseErrorStringInvalidEncoding:
      return "text that is not UTF-8";
    case rapidjson::kParseErrorNumberTooBig:
    case rapidjson::kParseErrorNumberMissFraction:
    case rapidjson::kParseErrorNumberMissExponent:
      return "a malformed number";
    default:
      return "a syntax error";
  }
}

// True when a decoded string holds a surrogate's three bytes (ED A0..BF): RapidJSON writes
// them for a \udc00 without its high surrogate, and they are not UTF-8.
bool HoldsSurrogate(std::string_view Text) {
  for (size_t At = Text.find('\xED'); At != std::string_view::npos;
       At = Text.find('\xED', At + 1)) {
    if (At + 1 < Text.size() && static_cast<unsigned char>(Text[At + 1]) >= 0xA0) return true;
  }
  return false;
}

// A refusal of the text as JSON, at a byte counted from 1.
[[noreturn]] void FailNotJson(std::string_view Why, size_t Byte) {
  throw EIdException("The text is no JSON: " + std::string(Why) + " at byte " +
                     std::to_string(Byte) + ".");
}

// RapidJSON's allocator for its stacks, through operator new: std::bad_alloc where memory
// runs out (its own allocator returns a null pointer, which RapidJSON would write through).
class TNewAllocator {
 public:
  [[maybe_unused]] static constexpr bool kNeedFree = true;  // RapidJSON's allocator concept
  void* Malloc(size_t Size) { return Size == 0 ? nullptr : ::operator new(Size); }
  void* Realloc(void* Block, size_t OldSize, size_t NewSize) {
    if (NewSize <= OldSize && Block != nullptr) return Block;
    void* Grown = Malloc(NewSize);
    if (Block != nullptr) {
      std::memcpy(Grown, Block, OldSize);
      Free(Block);
    }
    return Grown;
  }
  static void Free(void* Block) { ::operator delete(Block); }
};

using TJsonReader = rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, TNewAllocator>;

// The keys the top level knows, and those of one element of base_networks.
constexpr std::string_view kTopKeys[] = {"config_version", "operating_mode", "base_network",
                                         "subnets", "base_networks"};
constexpr std::string_view kBaseKeys[] = {"base_network", "subnets"};

std::string KeyList(const std::string_view* Keys, size_t Count) {
  std::string List;
  for (size_t I = 0; I < Count; ++I) {
    if (I > 0) List += I + 1 == Count ? " and " : ", ";
    List += Keys[I];
  }
  return List;
}

// The SAX handler that builds the design. Each open array or object is a frame; a key
// waits in its object's frame for the value that follows it.
class TDesignBuilder {
 public:
  using Ch = char;

  TDesignBuilder(const rapidjson::MemoryStream& Stream, size_t Lead)
      : FStream(Stream), FLead(Lead) {}

  // The design read, after the text has been read whole.
  TSubnetDesign Finish();
  // The fault that stopped the reader, if it was the handler's.
  std::exception_ptr Fault() const { return FFault; }

  // RapidJSON's handler interface: each event, any exception kept and the reader stopped.
  bool Null() {
    return Guard([&] { Scalar(EScalar::Null, {}); });
  }
  bool Bool(bool) {
    return Guard([&] { Scalar(EScalar::Other, {}); });
  }
  bool Int(int) {
    return Guard([&] { Scalar(EScalar::Other, {}); });
  }
  bool Uint(unsigned) {
    return Guard([&] { Scalar(EScalar::Other, {}); });
  }
  bool Int64(int64_t) {
    return Guard([&] { Scalar(EScalar::Other, {}); });
  }
  bool Uint64(uint64_t) {
    return Guard([&] { Scalar(EScalar::Other, {}); });
  }
  bool Double(double) {
    return Guard([&] { Scalar(EScalar::Other, {}); });
  }
  bool RawNumber(const char* S, rapidjson::SizeType N, bool) {
    return Guard([&] { Scalar(EScalar::Number, std::string_view(S, N)); });
  }
  bool String(const char* S, rapidjson::SizeType N, bool) {
    return Guard([&] { Scalar(EScalar::String, Checked(std::string_view(S, N))); });
  }
  bool Key(const char* S, rapidjson::SizeType N, bool) {
    return Guard([&] { OnKey(Checked(std::string_view(S, N))); });
  }
  bool StartObject() {
    return Guard([&] { Open(true); });
  }
  bool EndObject(rapidjson::SizeType) {
    return Guard([&] { Close(); });
  }
  bool StartArray() {
    return Guard([&] { Open(false); });
  }
  bool EndArray(rapidjson::SizeType) {
    return Guard([&] { Close(); });
  }

 private:
  enum class EFrame { Top, BaseList, Base, Subnets, Node, Skip };
  enum class EScalar { Null, Number, String, Other };

  struct TFrame {
    explicit TFrame(EFrame K, TIpNetwork N = {}) : Kind(K), Net(N) {}
    EFrame Kind;
    TIpNetwork Net;                       // a Node's network
    std::string Key;                      // the key waiting for its value ("" in arrays)
    std::vector<std::string> Keys;        // the keys met (Top, Base, Node's own)
    std::optional<std::string> BaseText;  // Base: its base_network
    std::optional<TIpNetwork> Root;       // Base: where its subnets start
    bool Split = false;                   // Node: its halves met
    bool Seen[2] = {false, false};        // Node: lower, upper half met
    std::string Note, Colour;             // Node: its own
  };

  template <class TEvent>
  bool Guard(TEvent&& Event) {
    try {
      Event();
      return true;
    } catch (...) {
      FFault = std::current_exception();
      return false;
    }
  }

  size_t Byte() const { return FLead + FStream.Tell() + 1; }

  std::string_view Checked(std::string_view Text) const {
    if (HoldsSurrogate(Text)) FailNotJson("a surrogate \\u escape without its pair", Byte());
    return Text;
  }

  TFrame& Top() { return FFrames.back(); }

  // Refuses a key met twice in one object.
  void Once(TFrame& F, std::string_view Key, const std::string& Where) {
    if (std::find(F.Keys.begin(), F.Keys.end(), Key) != F.Keys.end()) {
      throw EIdException(Where + " names \"" + std::string(Key) + "\" twice.");
    }
    F.Keys.emplace_back(Key);
  }

  void OnKey(std::string_view Key) {
    TFrame& F = Top();
    switch (F.Kind) {
      case EFrame::Top:
        if (std::find(std::begin(kTopKeys), std::end(kTopKeys), Key) == std::end(kTopKeys)) {
          throw EIdException("The design holds " + Quoted(Key) + ", which is none of " +
                             KeyList(kTopKeys, std::size(kTopKeys)) + ".");
        }
        Once(F, Key, "The design");
        break;
      case EFrame::Base:
        if (std::find(std::begin(kBaseKeys), std::end(kBaseKeys), Key) == std::end(kBaseKeys)) {
          throw EIdException("A base of the design holds " + Quoted(Key) + ", which is none of " +
                             KeyList(kBaseKeys, std::size(kBaseKeys)) + ".");
        }
        Once(F, Key, "A base of the design");
        break;
      case EFrame::Node:
        if (Key == "_note" || Key == "_color") Once(F, Key, CidrText(F.Net));
        break;
      default:
        break;
    }
    F.Key = std::string(Key);
  }

  void Open(bool Object) {
    if (FFrames.size() == kMaxDepth) FailNotJson("values nested too deeply", Byte());
    if (FFrames.empty()) {
      if (!Object) FailNotJson("'{' expected", FLead + 1);
      FFrames.emplace_back(EFrame::Top);
      return;
    }
    TFrame& F = Top();
    switch (F.Kind) {
      case EFrame::Top:
        if (F.Key == "subnets" && Object) {
          FHaveSubnets = true;
          return Push(EFrame::Subnets);
        }
        if (F.Key == "base_networks" && !Object) {
          FHaveBaseList = true;
          return Push(EFrame::BaseList);
        }
        break;
      case EFrame::BaseList:
        if (Object) return Push(EFrame::Base);
        throw EIdException("An element of the design's base_networks is not an object.");
      case EFrame::Base:
        if (F.Key == "subnets" && Object) return Push(EFrame::Subnets);
        break;
      case EFrame::Subnets:
        if (Object) return OpenRoot(F.Key);
        break;
      case EFrame::Node:
        if (!F.Key.empty() && F.Key[0] == '_' && F.Key != "_note" && F.Key != "_color") {
          return Push(EFrame::Skip);  // what else the other planner keeps of a subnet
        }
        if (F.Key == "_note" || F.Key == "_color") NotAString(F);
        if (Object) return OpenHalf(F);
        break;
      case EFrame::Skip:
        return Push(EFrame::Skip);
    }
    WrongType();
  }

  void Push(EFrame Kind) { FFrames.emplace_back(Kind); }

  // The one network an object of subnets holds: a base of the design.
  void OpenRoot(const std::string& Key) {
    const std::optional<TIpNetwork> Root = ParseSubnet(Key);
    if (!Root) {
      throw EIdException("The subnets start at " + Quoted(Key) +
                         ", which is no network such as 10.0.0.0/16.");
    }
    TFrame& Owner = FFrames[FFrames.size() - 2];
    if (Owner.Kind == EFrame::Top ? FTopRoot.has_value() : Owner.Root.has_value()) {
      throw EIdException(
          "The design's subnets hold more than one base network; several go in "
          "\"base_networks\".");
    }
    (Owner.Kind == EFrame::Top ? FTopRoot : Owner.Root) = *Root;
    if (FDesign) {
      FDesign->AddBase(*Root);
    } else {
      FDesign.emplace(*Root);
    }
    FFrames.emplace_back(EFrame::Node, *Root);
  }

  // One of the halves of the network of Parent, which is split when its first half is met.
  void OpenHalf(TFrame& Parent) {
    const TIpNetwork Net = Parent.Net;
    const std::optional<TIpNetwork> Child = ParseSubnet(Parent.Key);
    bool Upper = false;
    if (Child && Net.Length < 32 && Child->Length == Net.Length + 1 &&
        (Child->Address == Net.Address ||
         Child->Address == (Net.Address | (uint32_t{1} << (31 - Net.Length))))) {
      Upper = Child->Address != Net.Address;
    } else {
      throw EIdException(CidrText(Net) + " holds " + Quoted(Parent.Key) +
                         ", which is not one of its halves.");
    }
    if (Parent.Seen[Upper]) {
      throw EIdException(Parent.Key + " appears twice in " + CidrText(Net) + ".");
    }
    if (!Parent.Split) FDesign->Split(Net);
    Parent.Split = true;
    Parent.Seen[Upper] = true;
    FFrames.emplace_back(EFrame::Node, *Child);
  }

  void Close() {
    TFrame F = std::move(Top());
    FFrames.pop_back();
    switch (F.Kind) {
      case EFrame::Node:
        if (F.Split && !(F.Seen[0] && F.Seen[1])) {
          throw EIdException(CidrText(F.Net) + " holds only one of its halves.");
        }
        if (!F.Split) {
          if (!F.Note.empty()) FDesign->SetNote(F.Net, std::move(F.Note));
          if (!F.Colour.empty()) FDesign->SetColour(F.Net, std::move(F.Colour));
        }
        break;
      case EFrame::Subnets: {
        const TFrame& Owner = Top();
        if (Owner.Kind == EFrame::Top ? !FTopRoot : !Owner.Root) {
          throw EIdException("The design holds no subnets.");
        }
        break;
      }
      case EFrame::Base:
        if (!F.Root) throw EIdException("A base of the design has no \"subnets\".");
        CheckBaseText(F.BaseText, *F.Root);
        break;
      case EFrame::BaseList:
        if (!FDesign) throw EIdException("The design's base_networks is empty.");
        break;
      default:
        break;
    }
    if (!FFrames.empty()) Top().Key.clear();
  }

  void Scalar(EScalar Kind, std::string_view Text) {
    if (FFrames.empty()) FailNotJson("'{' expected", FLead + 1);
    TFrame& F = Top();
    switch (F.Kind) {
      case EFrame::Top:
        if (F.Key == "config_version" && (Kind == EScalar::String || Kind == EScalar::Number)) {
          FVersion = std::string(Text);
          return;
        }
        if (F.Key == "operating_mode" && (Kind == EScalar::String || Kind == EScalar::Null)) {
          if (Kind == EScalar::String) FModeText = std::string(Text);
          return;
        }
        if (F.Key == "base_network" && Kind == EScalar::String) {
          FTopBaseText = std::string(Text);
          return;
        }
        break;
      case EFrame::Base:
        if (F.Key == "base_network" && Kind == EScalar::String) {
          F.BaseText = std::string(Text);
          return;
        }
        break;
      case EFrame::Node:
        if (F.Key == "_note" || F.Key == "_color") {
          if (Kind != EScalar::String) NotAString(F);
          (F.Key == "_note" ? F.Note : F.Colour) = std::string(Text);
          return;
        }
        if (!F.Key.empty() && F.Key[0] == '_') return;  // the other planner's, read over
        break;
      case EFrame::Skip:
        return;
      default:
        break;
    }
    WrongType();
  }

  [[noreturn]] static void NotAString(const TFrame& F) {
    throw EIdException("The " + F.Key + " of " + CidrText(F.Net) + " is not a string.");
  }

  // A value of the wrong kind for its place.
  [[noreturn]] void WrongType() {
    const TFrame& F = Top();
    if (F.Kind == EFrame::Node) {
      throw EIdException(CidrText(F.Net) + " holds " + Quoted(F.Key) + ", which is not an object.");
    }
    if (F.Kind == EFrame::Subnets) {
      throw EIdException("The subnets start at " + Quoted(F.Key) + ", which is not an object.");
    }
    if (F.Kind == EFrame::BaseList) {
      throw EIdException("An element of the design's base_networks is not an object.");
    }
    const char* Kind = F.Key == "subnets"          ? "an object"
                       : F.Key == "base_networks"  ? "a list"
                       : F.Key == "config_version" ? "a string or a number"
                                                   : "a string";
    throw EIdException("The design's " + F.Key + " is not " + Kind + ".");
  }

  static void CheckBaseText(const std::optional<std::string>& Text, TIpNetwork Root) {
    const std::string RootText = CidrText(Root);
    if (Text && *Text != RootText) {
      throw EIdException("The design's base_network " + Quoted(*Text) +
                         " is not the network its subnets start at, " + RootText + ".");
    }
  }

  const rapidjson::MemoryStream& FStream;
  size_t FLead;  // bytes before the stream: a byte order mark
  std::vector<TFrame> FFrames;
  std::exception_ptr FFault;
  std::optional<TSubnetDesign> FDesign;
  std::optional<std::string> FVersion, FModeText, FTopBaseText;
  std::optional<TIpNetwork> FTopRoot;
  bool FHaveSubnets = false, FHaveBaseList = false;
};

TSubnetDesign TDesignBuilder::Finish() {
  if (!FVersion) throw EIdException("The design has no \"config_version\".");
  if (*FVersion != "2") {
    throw EIdException("The design's config_version is " + Quoted(*FVersion) +
                       "; this page reads version \"2\".");
  }
  if (FHaveSubnets && FHaveBaseList) {
    throw EIdException("The design has both \"subnets\" and \"base_networks\".");
  }
  if (FHaveBaseList && FTopBaseText) {
    throw EIdException(
        "The design has both \"base_network\" and \"base_networks\": each base names its own.");
  }
  if (!FDesign) throw EIdException("The design has no \"subnets\".");
  if (FTopRoot) CheckBaseText(FTopBaseText, *FTopRoot);
  if (FModeText) {
    const TReserveModeInfo* Mode = ModeOfJsonName(*FModeText);
    if (Mode == nullptr) {
      throw EIdException("The design's operating_mode " + Quoted(*FModeText) + " is none of " +
                         JsonModeNames() + ".");
    }
    FDesign->SetMode(Mode->Mode);
  }
  return std::move(*FDesign);
}

// The "because" of a refusal at Offset (0 for the first byte of Text): what RapidJSON
// reports, named more exactly where the byte tells more.
std::string WhyNotJsonAt(std::string_view Text, rapidjson::ParseErrorCode Code, size_t Offset) {
  const char At = Offset < Text.size() ? Text[Offset] : '\0';
  if (Offset < Text.size() && At == '\0') return "a NUL byte";
  if (Code == rapidjson::kParseErrorStringEscapeInvalid && static_cast<unsigned char>(At) < 0x20) {
    return "a control character in a string";
  }
  if ((At == '}' || At == ']') && (Code == rapidjson::kParseErrorObjectMissName ||
                                   Code == rapidjson::kParseErrorValueInvalid)) {
    size_t Before = Offset;
    while (Before > 0 &&
           std::string_view(" \t\r\n").find(Text[Before - 1]) != std::string_view::npos) {
      --Before;
    }
    if (Before > 0 && Text[Before - 1] == ',') return std::string("a comma before '") + At + "'";
  }
  return WhyNotJson(Code);
}

// The output stream the writer fills: the std::string ToJson returns.
class TStringOut {
 public:
  using Ch = char;
  explicit TStringOut(std::string& Out) : FOut(Out) {}
  void Put(char C) { FOut.push_back(C); }
  void Flush() {}

 private:
  std::string& FOut;
};

using TJsonWriter =
    rapidjson::PrettyWriter<TStringOut, rapidjson::UTF8<>, rapidjson::UTF8<>, TNewAllocator>;

void WriteString(TJsonWriter& W, std::string_view Text) {
  W.String(Text.data(), static_cast<rapidjson::SizeType>(Text.size()));
}

// Writes Net's node of the tree, reading the plan's subnets from At on.
void WriteNode(TJsonWriter& W, const TSubnetDesign& Design, TSubnetPlan::const_iterator& At,
               TIpNetwork Net) {
  WriteString(W, CidrText(Net));
  W.StartObject();
  if ((*At).Length == Net.Length) {
    ++At;
    const std::string Note = Design.GetNote(Net), Colour = Design.GetColour(Net);
    if (!Note.empty()) {
      W.Key("_note");
      WriteString(W, Note);
    }
    if (!Colour.empty()) {
      W.Key("_color");
      WriteString(W, Colour);
    }
  } else {
    WriteNode(W, Design, At, {Net.Address, Net.Length + 1});
    WriteNode(W, Design, At, {Net.Address | (uint32_t{1} << (31 - Net.Length)), Net.Length + 1});
  }
  W.EndObject();
}

void WriteBase(TJsonWriter& W, const TSubnetDesign& Design, TIpNetwork Base) {
  W.Key("base_network");
  WriteString(W, CidrText(Base));
  W.Key("subnets");
  W.StartObject();
  TSubnetPlan::const_iterator At = Design.GetPlan(Base).begin();
  WriteNode(W, Design, At, Base);
  W.EndObject();
}

// The design of Text, which is at most kMaxJsonBytes long.
TSubnetDesign ReadJson(std::string_view Text) {
  const size_t Lead = Text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;  // an editor's byte order mark
  const std::string_view Body = Text.substr(Lead);
  rapidjson::MemoryStream Stream(Body.data(), Body.size());
  TDesignBuilder Builder(Stream, Lead);
  TJsonReader Reader;
  const rapidjson::ParseResult Result =
      Reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag |
                   rapidjson::kParseNumbersAsStringsFlag>(Stream, Builder);
  if (Builder.Fault()) std::rethrow_exception(Builder.Fault());
  if (Result.IsError()) {
    FailNotJson(WhyNotJsonAt(Body, Result.Code(), Result.Offset()), Lead + Result.Offset() + 1);
  }
  // RapidJSON takes a NUL byte for the end of the text.
  if (Stream.Tell() != Body.size()) FailNotJson("a NUL byte", Lead + Stream.Tell() + 1);
  return Builder.Finish();
}

}  // namespace

std::string TSubnetDesign::ToJson() const {
  return OutOfMemoryAsError([&] {
    if (size() > kMaxExportSubnets) {
      throw EIdException("The design holds " + UIntToStrGrouped(size()) +
                         " subnets; an export takes at most " +
                         UIntToStrGrouped(kMaxExportSubnets) + ".");
    }
    std::string Json;
    TStringOut Out(Json);
    TJsonWriter W(Out);
    W.SetIndent(' ', 2);
    W.StartObject();
    W.Key("config_version");
    W.String("2");
    if (GetMode() != ID_RESERVE_STANDARD) {
      W.Key("operating_mode");
      W.String(ReserveModeInfo(GetMode()).JsonName);
    }
    const std::vector<TIpNetwork> Bases = GetBases();
    if (Bases.size() == 1) {
      WriteBase(W, *this, Bases[0]);
    } else {
      W.Key("base_networks");
      W.StartArray();
      for (const TIpNetwork Base : Bases) {
        W.StartObject();
        WriteBase(W, *this, Base);
        W.EndObject();
      }
      W.EndArray();
    }
    W.EndObject();
    Json += '\n';
    return Json;
  });
}

TSubnetDesign TSubnetDesign::FromJson(std::string_view Text) {
  return OutOfMemoryAsError([&] {
    if (Text.size() > kMaxJsonBytes) throw EIdException("The JSON text is larger than 32 MB.");
    return ReadJson(Text);
  });
}

}  // namespace quorlin
