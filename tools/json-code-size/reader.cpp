// SPDX-License-Identifier: MIT
// The smallest reader and writer of a design's JSON through one library, for measuring the
// code that library adds (tools/json-code-size.sh). Reads a text from standard input,
// gathers its strings through the library's streaming reader with a depth counter, and
// writes them back as a pretty-printed array. Built with -DJSON_LIBRARY=0 (no library: the
// baseline), 1 (RapidJSON), 2 (nlohmann/json) or 3 (simdjson: reading only, it has no writer).
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#if JSON_LIBRARY == 1
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#elif JSON_LIBRARY == 2
#include <nlohmann/json.hpp>
#elif JSON_LIBRARY == 3
#include <simdjson.h>
#endif

namespace {

// The deepest nesting of objects and arrays any reader here accepts: the two streaming handlers
// fail once a container would be the 41st open one, and simdjson is given it as its parser's
// maximum depth.
constexpr int kMaxDepth = 40;

#if JSON_LIBRARY == 1
// Gathers every key and string value in the order the text holds them; numbers, booleans and nulls
// fall to the base handler, which accepts and drops them. A handler returning false makes Parse
// stop with an error.
struct THandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, THandler> {
  std::vector<std::string>& Out;
  int Depth = 0;
  explicit THandler(std::vector<std::string>& O) : Out(O) {}
  bool String(const char* S, rapidjson::SizeType N, bool) {
    Out.emplace_back(S, N);
    return true;
  }
  // Keys go to the same list as string values, so an object's key comes before its value's
  // strings.
  bool Key(const char* S, rapidjson::SizeType N, bool C) { return String(S, N, C); }
  // Depth counts open containers: forty nested arrays pass, and the forty-first StartArray or
  // StartObject returns false and ends the parse.
  bool StartObject() { return ++Depth <= kMaxDepth; }
  bool EndObject(rapidjson::SizeType) { return --Depth, true; }
  bool StartArray() { return ++Depth <= kMaxDepth; }
  bool EndArray(rapidjson::SizeType) { return --Depth, true; }
};

// The iterative flag parses without recursion, and the encoding flag rejects text that is not
// valid UTF-8; either failure, or a handler's false, gives IsError and so false.
bool Read(const std::string& Text, std::vector<std::string>& Out) {
  rapidjson::MemoryStream Stream(Text.data(), Text.size());
  THandler Handler(Out);
  rapidjson::Reader Reader;
  return !Reader
              .Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(
                  Stream, Handler)
              .IsError();
}

// The result is {"strings": [...]} with two-space indentation, the same shape the nlohmann build
// writes.
std::string Write(const std::vector<std::string>& Strings) {
  rapidjson::StringBuffer Buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> W(Buffer);
  W.SetIndent(' ', 2);
  W.StartObject();
  W.Key("strings");
  W.StartArray();
  for (const std::string& S : Strings) {
    W.String(S.data(), static_cast<rapidjson::SizeType>(S.size()));
  }
  W.EndArray();
  W.EndObject();
  return Buffer.GetString();
}
#elif JSON_LIBRARY == 2
// nlohmann's SAX interface calls each of these members, so all must be present even where the
// value is only accepted and dropped; Out and Depth are set by aggregate initialisation in Read.
struct THandler {
  using json = nlohmann::json;
  std::vector<std::string>& Out;
  int Depth = 0;
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(json::number_integer_t) { return true; }
  bool number_unsigned(json::number_unsigned_t) { return true; }
  bool number_float(json::number_float_t, const json::string_t&) { return true; }
  bool string(json::string_t& S) {
    Out.push_back(S);
    return true;
  }
  bool binary(json::binary_t&) { return true; }
  bool key(json::string_t& S) { return string(S); }
  bool start_object(size_t) { return ++Depth <= kMaxDepth; }
  bool end_object() { return --Depth, true; }
  bool start_array(size_t) { return ++Depth <= kMaxDepth; }
  bool end_array() { return --Depth, true; }
  // Returning false stops the parse, and sax_parse then returns false instead of throwing.
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

bool Read(const std::string& Text, std::vector<std::string>& Out) {
  THandler Handler{Out};
  return nlohmann::json::sax_parse(Text.begin(), Text.end(), &Handler);
}

// ordered_json keeps keys in insertion order, and the vector of strings converts to a JSON array.
std::string Write(const std::vector<std::string>& Strings) {
  nlohmann::ordered_json Root;
  Root["strings"] = Strings;
  return Root.dump(2);
}
#elif JSON_LIBRARY == 3
// Walks the parsed document depth first, each key before its value's strings, which gives the
// order the streaming handlers collect in; recursion goes no deeper than the parser allowed.
void Gather(simdjson::dom::element E, std::vector<std::string>& Out) {
  if (E.is_object()) {
    for (const simdjson::dom::key_value_pair F : simdjson::dom::object(E)) {
      Out.emplace_back(F.key);
      Gather(F.value, Out);
    }
  } else if (E.is_array()) {
    for (const simdjson::dom::element I : simdjson::dom::array(E)) Gather(I, Out);
  } else if (E.is_string()) {
    Out.emplace_back(std::string_view(E));
  }
}

bool Read(const std::string& Text, std::vector<std::string>& Out) {
  simdjson::dom::parser Parser;
  // Capacity is sized to this text, with kMaxDepth as the maximum nesting the parser takes.
  if (Parser.allocate(Text.size(), kMaxDepth) != simdjson::SUCCESS) return false;
  simdjson::dom::element Root;
  // padded_string copies Text into a buffer with the trailing padding simdjson reads past the end.
  if (Parser.parse(simdjson::padded_string(Text)).get(Root) != simdjson::SUCCESS) return false;
  Gather(Root, Out);
  return true;
}

// With no writer in this library, only the number of gathered strings is written.
std::string Write(const std::vector<std::string>& Strings) {
  return std::to_string(Strings.size());
}
#else
// The baseline reads nothing: the whole input becomes the single string, and it never fails.
bool Read(const std::string& Text, std::vector<std::string>& Out) {
  Out.push_back(Text);
  return true;
}

// front() is valid because the baseline Read always stores exactly one string, so the input is
// echoed back.
std::string Write(const std::vector<std::string>& Strings) { return Strings.front(); }
#endif

}  // namespace

int main() {
  // Reads standard input to its end, whitespace included, since istreambuf_iterator skips nothing.
  const std::string Text(std::istreambuf_iterator<char>(std::cin), {});
  std::vector<std::string> Strings;
  if (!Read(Text, Strings)) {
    std::fputs("not JSON\n", stderr);
    return 1;
  }
  std::cout << Write(Strings) << '\n';
  return 0;
}
