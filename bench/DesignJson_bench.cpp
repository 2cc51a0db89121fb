// SPDX-License-Identifier: MIT
// The design's JSON at its largest: reading and writing a 32 MB design (10.0.0.0/8 in its
// 65,536 /24s, each with a note and a colour) through each JSON library that Debian packages
// (RapidJSON, nlohmann/json, simdjson) against the page's former reader and writer written by
// hand; and each reader given 1,000,000 '[' (hostile nesting), which must be refused without
// a deep stack. The libraries read through their streaming interfaces with the depth counter
// the design's reader uses (simdjson through its DOM with a depth bound). The figures and the
// library chosen from them are in doc/json.md. The library's own FromJson and ToJson are
// measured on the same text.
//
// Targets: FromJson and ToJson of the 32 MB design each under 1 s.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <simdjson.h>
#include <nlohmann/json.hpp>

#include <quorlin/IdNetworkCalculator.h>

#include "bench/BenchSummary.h"
#include "bench/FormerPlanJson.h"

namespace {

using quorlin::TIpNetwork;
using quorlin::TSubnetPlan;
using quorlin_web::TSubnetNote;

constexpr int kMaxDepth = 40;  // the design reader's bound
constexpr size_t kHostileDepth = 1'000'000;

// The design measured: 10.0.0.0/8 in /24s, every subnet noted and coloured, its JSON text as
// close under 32 MiB as whole note bytes allow.
struct TLargeDesign {
  TSubnetPlan Plan{TIpNetwork{10u << 24, 8}};
  std::vector<TSubnetNote> Notes;
  size_t NoteBytes = 0;
  std::string Json;
};

std::vector<TSubnetNote> NotesOf(const TSubnetPlan& Plan, size_t NoteBytes) {
  // Some escapes and some UTF-8 among plain words, as notes carry.
  static const std::string kPattern = "rack \"B\"\\12 caf\xC3\xA9 line\nend; ";
  std::vector<TSubnetNote> Notes;
  uint64_t I = 0;
  for (const TIpNetwork Subnet : Plan) {
    std::string Note = std::to_string(I) + " ";
    while (Note.size() + kPattern.size() <= NoteBytes) Note += kPattern;
    Note.resize(NoteBytes, 'x');
    Notes.push_back({Subnet, std::move(Note), I % 2 ? "#aabbcc" : "#102030"});
    ++I;
  }
  return Notes;
}

const TLargeDesign& LargeDesign() {
  static const TLargeDesign* Design = [] {
    auto* D = new TLargeDesign;
    D->Plan.SplitAll(24);
    // The text grows by one byte per note byte and subnet, plus what the escapes add.
    const auto SizeWith = [D](size_t NoteBytes) {
      D->Notes = NotesOf(D->Plan, NoteBytes);
      D->Json = quorlin_web::WriteDesignJson(D->Plan, quorlin::ID_RESERVE_STANDARD, D->Notes);
      return D->Json.size();
    };
    const size_t At100 = SizeWith(100), Slope = SizeWith(101) - At100;
    size_t NoteBytes = 100 + (quorlin::TSubnetDesign::kMaxJsonBytes - At100) / Slope;
    while (SizeWith(NoteBytes) > quorlin::TSubnetDesign::kMaxJsonBytes) --NoteBytes;
    D->NoteBytes = NoteBytes;
    return D;
  }();
  return *Design;
}

const std::string& HostileText() {
  static const std::string Text(kHostileDepth, '[');
  return Text;
}

// What every reader gathers: the leaves' notes and colours and the count of keys.
struct TGathered {
  size_t Keys = 0;
  std::vector<std::string> Strings;
};

// ---- RapidJSON: the SAX reader, iterative (its own stack on the heap) ----
struct TRapidHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TRapidHandler> {
  TGathered& Out;
  int Depth = 0;
  explicit TRapidHandler(TGathered& G) : Out(G) {}
  bool Default() { return true; }
  bool String(const char* S, rapidjson::SizeType N, bool) {
    Out.Strings.emplace_back(S, N);
    return true;
  }
  bool Key(const char*, rapidjson::SizeType, bool) {
    ++Out.Keys;
    return true;
  }
  bool StartObject() { return ++Depth <= kMaxDepth; }
  bool EndObject(rapidjson::SizeType) {
    --Depth;
    return true;
  }
  bool StartArray() { return ++Depth <= kMaxDepth; }
  bool EndArray(rapidjson::SizeType) {
    --Depth;
    return true;
  }
};

bool ReadRapid(std::string_view Text, TGathered& Out) {
  rapidjson::MemoryStream Stream(Text.data(), Text.size());
  TRapidHandler Handler(Out);
  rapidjson::Reader Reader;
  return !Reader
              .Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(
                  Stream, Handler)
              .IsError();
}

// ---- nlohmann/json: sax_parse (iterative), strict ----
struct TNlohmannHandler {
  using json = nlohmann::json;
  TGathered& Out;
  int Depth = 0;
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(json::number_integer_t) { return true; }
  bool number_unsigned(json::number_unsigned_t) { return true; }
  bool number_float(json::number_float_t, const json::string_t&) { return true; }
  bool string(json::string_t& S) {
    Out.Strings.push_back(std::move(S));
    return true;
  }
  bool binary(json::binary_t&) { return true; }
  bool key(json::string_t&) {
    ++Out.Keys;
    return true;
  }
  bool start_object(size_t) { return ++Depth <= kMaxDepth; }
  bool end_object() {
    --Depth;
    return true;
  }
  bool start_array(size_t) { return ++Depth <= kMaxDepth; }
  bool end_array() {
    --Depth;
    return true;
  }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

bool ReadNlohmann(std::string_view Text, TGathered& Out) {
  TNlohmannHandler Handler{Out};
  return nlohmann::json::sax_parse(Text.begin(), Text.end(), &Handler);
}

// ---- simdjson: its DOM (no streaming reader of keys in order), depth bounded ----
void GatherSimd(simdjson::dom::element E, TGathered& Out) {
  switch (E.type()) {
    case simdjson::dom::element_type::OBJECT:
      for (const simdjson::dom::key_value_pair Field : simdjson::dom::object(E)) {
        ++Out.Keys;
        GatherSimd(Field.value, Out);
      }
      break;
    case simdjson::dom::element_type::ARRAY:
      for (const simdjson::dom::element Item : simdjson::dom::array(E)) GatherSimd(Item, Out);
      break;
    case simdjson::dom::element_type::STRING:
      Out.Strings.emplace_back(std::string_view(E));
      break;
    default:
      break;
  }
}

bool ReadSimd(simdjson::dom::parser& Parser, std::string_view Text, TGathered& Out) {
  const simdjson::padded_string Padded(Text);  // simdjson reads past the end: a padded copy
  simdjson::dom::element Root;
  if (Parser.parse(Padded).get(Root) != simdjson::SUCCESS) return false;
  GatherSimd(Root, Out);
  return true;
}

// ---- the writers: the same tree as the former hand-written writer ----
using TNoteIndex = std::map<std::pair<uint32_t, uint32_t>, const TSubnetNote*>;

TNoteIndex IndexOf(const std::vector<TSubnetNote>& Notes) {
  TNoteIndex Index;
  for (const TSubnetNote& N : Notes) Index[{N.Subnet.Address, N.Subnet.Length}] = &N;
  return Index;
}

template <class TWriter>
void RapidNode(TWriter& W, const TNoteIndex& Notes, TSubnetPlan::const_iterator& At,
               TIpNetwork Net) {
  W.Key(quorlin_web::SubnetText(Net).c_str());
  W.StartObject();
  if ((*At).Length == Net.Length) {
    ++At;
    const auto Found = Notes.find({Net.Address, Net.Length});
    if (Found != Notes.end()) {
      W.Key("_note");
      W.String(Found->second->Note.data(),
               static_cast<rapidjson::SizeType>(Found->second->Note.size()));
      W.Key("_color");
      W.String(Found->second->Colour.c_str());
    }
  } else {
    const uint32_t Bit = uint32_t{1} << (31 - Net.Length);
    RapidNode(W, Notes, At, {Net.Address, Net.Length + 1});
    RapidNode(W, Notes, At, {Net.Address | Bit, Net.Length + 1});
  }
  W.EndObject();
}

// RapidJSON's output stream into a std::string (its own StringBuffer is several times slower
// at this size).
struct TStringOut {
  using Ch = char;
  std::string& Out;
  void Put(char C) { Out.push_back(C); }
  void Flush() {}
};

std::string WriteRapid(const TSubnetPlan& Plan, const TNoteIndex& Notes) {
  std::string Json;
  TStringOut Out{Json};
  rapidjson::PrettyWriter<TStringOut> W(Out);
  W.SetIndent(' ', 2);
  W.StartObject();
  W.Key("config_version");
  W.String("2");
  W.Key("base_network");
  W.String(quorlin_web::SubnetText(Plan.GetBase()).c_str());
  W.Key("subnets");
  W.StartObject();
  TSubnetPlan::const_iterator At = Plan.begin();
  RapidNode(W, Notes, At, Plan.GetBase());
  W.EndObject();
  W.EndObject();
  Json += '\n';
  return Json;
}

nlohmann::ordered_json NlohmannNode(const TNoteIndex& Notes, TSubnetPlan::const_iterator& At,
                                    TIpNetwork Net) {
  nlohmann::ordered_json Node = nlohmann::ordered_json::object();
  if ((*At).Length == Net.Length) {
    ++At;
    const auto Found = Notes.find({Net.Address, Net.Length});
    if (Found != Notes.end()) {
      Node["_note"] = Found->second->Note;
      Node["_color"] = Found->second->Colour;
    }
  } else {
    const uint32_t Bit = uint32_t{1} << (31 - Net.Length);
    for (const TIpNetwork Half :
         {TIpNetwork{Net.Address, Net.Length + 1}, TIpNetwork{Net.Address | Bit, Net.Length + 1}}) {
      Node[quorlin_web::SubnetText(Half)] = NlohmannNode(Notes, At, Half);
    }
  }
  return Node;
}

std::string WriteNlohmann(const TSubnetPlan& Plan, const TNoteIndex& Notes) {
  nlohmann::ordered_json Root;
  Root["config_version"] = "2";
  Root["base_network"] = quorlin_web::SubnetText(Plan.GetBase());
  TSubnetPlan::const_iterator At = Plan.begin();
  Root["subnets"][quorlin_web::SubnetText(Plan.GetBase())] =
      NlohmannNode(Notes, At, Plan.GetBase());
  return Root.dump(2) + "\n";
}

// ---- the benchmarks ----
void CountBytes(benchmark::State& State, size_t Bytes) {
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Bytes));
  State.counters["text_bytes"] = static_cast<double>(Bytes);
}

void BM_Read_Hand(benchmark::State& State) {
  const std::string& Json = LargeDesign().Json;
  for (auto _ : State) benchmark::DoNotOptimize(quorlin_web::ReadDesignJson(Json));
  CountBytes(State, Json.size());
}

void BM_Read_RapidJson(benchmark::State& State) {
  const std::string& Json = LargeDesign().Json;
  for (auto _ : State) {
    TGathered Out;
    if (!ReadRapid(Json, Out)) State.SkipWithError("RapidJSON refused the design");
    benchmark::DoNotOptimize(Out);
  }
  CountBytes(State, Json.size());
}

void BM_Read_Nlohmann(benchmark::State& State) {
  const std::string& Json = LargeDesign().Json;
  for (auto _ : State) {
    TGathered Out;
    if (!ReadNlohmann(Json, Out)) State.SkipWithError("nlohmann/json refused the design");
    benchmark::DoNotOptimize(Out);
  }
  CountBytes(State, Json.size());
}

void BM_Read_Simdjson(benchmark::State& State) {
  const std::string& Json = LargeDesign().Json;
  simdjson::dom::parser Parser;
  if (Parser.allocate(Json.size(), kMaxDepth) != simdjson::SUCCESS) {
    State.SkipWithError("simdjson could not allocate");
  }
  for (auto _ : State) {
    TGathered Out;
    if (!ReadSimd(Parser, Json, Out)) State.SkipWithError("simdjson refused the design");
    benchmark::DoNotOptimize(Out);
  }
  CountBytes(State, Json.size());
}

void BM_Write_Hand(benchmark::State& State) {
  const TLargeDesign& D = LargeDesign();
  for (auto _ : State) {
    benchmark::DoNotOptimize(
        quorlin_web::WriteDesignJson(D.Plan, quorlin::ID_RESERVE_STANDARD, D.Notes));
  }
  CountBytes(State, D.Json.size());
}

void BM_Write_RapidJson(benchmark::State& State) {
  const TLargeDesign& D = LargeDesign();
  const TNoteIndex Notes = IndexOf(D.Notes);
  for (auto _ : State) benchmark::DoNotOptimize(WriteRapid(D.Plan, Notes));
  CountBytes(State, D.Json.size());
}

void BM_Write_Nlohmann(benchmark::State& State) {
  const TLargeDesign& D = LargeDesign();
  const TNoteIndex Notes = IndexOf(D.Notes);
  for (auto _ : State) benchmark::DoNotOptimize(WriteNlohmann(D.Plan, Notes));
  CountBytes(State, D.Json.size());
}

// 1,000,000 '[': each reader must refuse it (the depth bound), and without a deep stack
// (the test of that is that this program does not crash: the main stack is 8 MB).
void BM_Nesting_Hand(benchmark::State& State) {
  const std::string Text = "{\"x\":" + HostileText();
  for (auto _ : State) {
    try {
      quorlin_web::ReadDesignJson(Text);
      State.SkipWithError("taken");
    } catch (const quorlin::EIdException&) {
    }
  }
}

void BM_Nesting_RapidJson(benchmark::State& State) {
  for (auto _ : State) {
    TGathered Out;
    if (ReadRapid(HostileText(), Out)) State.SkipWithError("taken");
  }
}

void BM_Nesting_RapidJsonNoDepthBound(benchmark::State& State) {
  // Iterative parsing alone: the nesting lives on RapidJSON's heap stack, not the call stack.
  struct TUnbounded : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TUnbounded> {};
  for (auto _ : State) {
    rapidjson::MemoryStream Stream(HostileText().data(), HostileText().size());
    TUnbounded Handler;
    rapidjson::Reader Reader;
    if (!Reader.Parse<rapidjson::kParseIterativeFlag>(Stream, Handler).IsError()) {
      State.SkipWithError("taken");
    }
  }
}

void BM_Nesting_Nlohmann(benchmark::State& State) {
  for (auto _ : State) {
    TGathered Out;
    if (ReadNlohmann(HostileText(), Out)) State.SkipWithError("taken");
  }
}

void BM_Nesting_Simdjson(benchmark::State& State) {
  simdjson::dom::parser Parser;
  if (Parser.allocate(HostileText().size(), kMaxDepth) != simdjson::SUCCESS) {
    State.SkipWithError("simdjson could not allocate");
  }
  for (auto _ : State) {
    TGathered Out;
    if (ReadSimd(Parser, HostileText(), Out)) State.SkipWithError("taken");
  }
}

void BM_FromJson(benchmark::State& State) {
  const std::string& Json = LargeDesign().Json;
  for (auto _ : State) benchmark::DoNotOptimize(quorlin::TSubnetDesign::FromJson(Json));
  CountBytes(State, Json.size());
}

void BM_ToJson(benchmark::State& State) {
  const quorlin::TSubnetDesign Design = quorlin::TSubnetDesign::FromJson(LargeDesign().Json);
  for (auto _ : State) benchmark::DoNotOptimize(Design.ToJson());
  CountBytes(State, LargeDesign().Json.size());
}

#define QUORLIN_JSON_BENCH(Name) \
  BENCHMARK(Name)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(2)
QUORLIN_JSON_BENCH(BM_Read_Hand);
QUORLIN_JSON_BENCH(BM_Read_RapidJson);
QUORLIN_JSON_BENCH(BM_Read_Nlohmann);
QUORLIN_JSON_BENCH(BM_Read_Simdjson);
QUORLIN_JSON_BENCH(BM_Write_Hand);
QUORLIN_JSON_BENCH(BM_Write_RapidJson);
QUORLIN_JSON_BENCH(BM_Write_Nlohmann);
QUORLIN_JSON_BENCH(BM_Nesting_Hand);
QUORLIN_JSON_BENCH(BM_Nesting_RapidJson);
QUORLIN_JSON_BENCH(BM_Nesting_RapidJsonNoDepthBound);
QUORLIN_JSON_BENCH(BM_Nesting_Nlohmann);
QUORLIN_JSON_BENCH(BM_Nesting_Simdjson);
QUORLIN_JSON_BENCH(BM_FromJson);
QUORLIN_JSON_BENCH(BM_ToJson);

void PrintTime(const quorlin::bench::TRecordingReporter& Reporter, const char* Name,
               double TargetMs) {
  if (const quorlin::bench::TBestTime* T = Reporter.Find(Name)) {
    const double Ms = T->CpuNs / 1e6;
    std::printf("%s of the %.1f MB design: %.1f ms (target < %.0f ms) %s\n", Name,
                static_cast<double>(LargeDesign().Json.size()) / 1048576.0, Ms, TargetMs,
                Ms < TargetMs ? "MET" : "MISSED");
  } else {
    std::printf("%s: not measured\n", Name);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return quorlin::bench::RunAndSummarize(argc, argv, [](const auto& Reporter) {
    std::printf("the design: %llu subnets, each with a note of %zu bytes; its text %zu bytes\n",
                static_cast<unsigned long long>(LargeDesign().Plan.size()), LargeDesign().NoteBytes,
                LargeDesign().Json.size());
    for (const char* Name :
         {"BM_Read_Hand", "BM_Read_RapidJson", "BM_Read_Nlohmann", "BM_Read_Simdjson",
          "BM_Write_Hand", "BM_Write_RapidJson", "BM_Write_Nlohmann", "BM_Nesting_Hand",
          "BM_Nesting_RapidJson", "BM_Nesting_RapidJsonNoDepthBound", "BM_Nesting_Nlohmann",
          "BM_Nesting_Simdjson"}) {
      if (const quorlin::bench::TBestTime* T = Reporter.Find(Name)) {
        std::printf("%-34s %9.3f ms\n", Name, T->CpuNs / 1e6);
      }
    }
    PrintTime(Reporter, "BM_FromJson", 1000);
    PrintTime(Reporter, "BM_ToJson", 1000);
  });
}
