// Compiling one generated schema of about 2,000 types with 10 fields each,
// beside protobuf parsing and building the equivalent .proto text in the
// same run.
#include <benchmark/benchmark.h>
#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <string>

#include "compiler/compiler.h"
#include "compiler/utf8_decoder.h"
#include "core/runtime.h"

namespace {

// 100 enums and 1,900 structs make up the 2,000 types. kEnumCount is also the modulus that picks a
// struct's enum, so it must stay above zero.
constexpr int kEnumCount = 100;
constexpr int kStructCount = 1900;
constexpr int kEnumMembers = 8;

std::string EnumName(int i) { return "E" + std::to_string(i); }
std::string StructName(int i) { return "T" + std::to_string(i); }

// Struct i refers to an enum and to an earlier struct through a field and a
// map, so both sides resolve the same references.
std::string RovaSchema() {
  std::string text = "# generated\n";
  for (int e = 0; e < kEnumCount; ++e) {
    text += "enum Bench." + EnumName(e) + " {\n";
    for (int m = 0; m < kEnumMembers; ++m) text += "  M" + std::to_string(m) + ",\n";
    text += "}\n";
  }
  for (int i = 0; i < kStructCount; ++i) {
    // Halving keeps the reference on a type already written: struct 1899 refers to T949, and
    // struct 1 to T0. Struct 0 has no predecessor and refers to itself.
    const std::string ref = "Bench." + StructName(i == 0 ? 0 : i / 2);
    text += "struct Bench." + StructName(i) + " {\n";
    text += "  int id;\n  long stamp;\n  float ratio;\n  double weight;\n  bool active;\n";
    // The modulus spreads the structs over the enums in turn, so T99 uses E99 and T100 starts
    // again at E0.
    text += "  string name;\n  Bench." + EnumName(i % kEnumCount) + " kind;\n";
    text += "  " + ref + " parent;\n  int[] values;\n  <string, " + ref + "> children;\n}\n";
  }
  return text;
}

// Mirrors RovaSchema declaration by declaration; a change to the fields or reference rule of one
// must be made in the other, or the two timings stop describing the same schema.
std::string ProtoSchema() {
  std::string text = "syntax = \"proto3\";\npackage Bench;\n";
  for (int e = 0; e < kEnumCount; ++e) {
    text += "enum " + EnumName(e) + " {\n";
    for (int m = 0; m < kEnumMembers; ++m) {
      // Protobuf puts enum values in the scope around the enum, so a bare M0 in two enums of this
      // package would clash; the enum's name makes it E0_M0, E1_M0 and so on. Numbering from 0
      // also meets proto3's rule for the first value.
      text += "  " + EnumName(e) + "_M" + std::to_string(m) + " = " + std::to_string(m) + ";\n";
    }
    text += "}\n";
  }
  for (int i = 0; i < kStructCount; ++i) {
    const std::string ref = StructName(i == 0 ? 0 : i / 2);
    text += "message " + StructName(i) + " {\n";
    text += "  int32 id = 1;\n  int64 stamp = 2;\n  float ratio = 3;\n  double weight = 4;\n";
    text += "  bool active = 5;\n  string name = 6;\n  " + EnumName(i % kEnumCount) +
            " kind = 7;\n";
    text += "  " + ref + " parent = 8;\n  repeated int32 values = 9;\n  map<string, " + ref +
            "> children = 10;\n}\n";
  }
  return text;
}

const std::string& RovaText() {
  // Built on the first call and kept, so the benchmarks that fetch the text before their loop
  // leave its generation out of the timing.
  static const std::string text = RovaSchema();
  return text;
}

const std::string& ProtoText() {
  static const std::string text = ProtoSchema();
  return text;
}

// What Load does with a text, short of keeping the table.
bool CompileRova(const std::string& text, size_t* types) {
  std::u16string units;
  rova::Status status;
  if (!rova::DecodeUtf8ToUtf16("bench.rova", text, &units, &status)) return false;
  // The compiler is local, so building and destroying it are part of the timed work.
  rova::RovaCompiler compiler;
  if (!compiler.Compile("bench.rova", units)) return false;
  *types = compiler.GetTypeTable().size();
  return true;
}

bool ParseAndBuildProto(const std::string& text, int* types) {
  google::protobuf::io::ArrayInputStream input(text.data(), static_cast<int>(text.size()));
  google::protobuf::io::Tokenizer tokenizer(&input, nullptr);
  google::protobuf::compiler::Parser parser;
  google::protobuf::FileDescriptorProto file;
  // The parser does not fill in the file name, and the pool registers files by name.
  file.set_name("bench.proto");
  if (!parser.Parse(&tokenizer, &file)) return false;
  // A new pool per call matters: one that already held this file would return the existing
  // descriptors instead of building them again.
  google::protobuf::DescriptorPool pool;
  const google::protobuf::FileDescriptor* built = pool.BuildFile(file);
  // BuildFile reports a rejected schema as null. The count below takes top-level types, so the
  // nested entry messages that protobuf makes for map fields do not add to the 2,000.
  if (built == nullptr) return false;
  *types = built->message_type_count() + built->enum_type_count();
  return true;
}

void BM_RovaCompile(benchmark::State& state) {
  const std::string& text = RovaText();
  size_t types = 0;
  for (auto _ : state) {
    if (!CompileRova(text, &types)) state.SkipWithError("schema did not compile");
    benchmark::DoNotOptimize(types);
  }
  state.counters["types"] = static_cast<double>(types);
  state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_RovaLoad(benchmark::State& state) {
  const std::string& text = RovaText();
  rova::RovaRuntime& runtime = rova::GetRuntime();
  for (auto _ : state) {
    if (!runtime.Load("bench.rova", text).IsOk()) state.SkipWithError("schema did not load");
  }
  // Runs after the loop and so outside the timing; the iterations load the same name repeatedly
  // with no Clear between them.
  runtime.Clear();
}

void BM_ProtobufParseAndBuild(benchmark::State& state) {
  const std::string& text = ProtoText();
  int types = 0;
  for (auto _ : state) {
    if (!ParseAndBuildProto(text, &types)) state.SkipWithError("proto did not build");
    benchmark::DoNotOptimize(types);
  }
  state.counters["types"] = types;
  state.counters["bytes"] = static_cast<double>(text.size());
}

BENCHMARK(BM_RovaCompile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RovaLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtobufParseAndBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
