// RovaRT beside its peers, pair by pair, on the same schema and data: the
// protobuf and JSON forms written and read, field access by name, and the
// lifetime and memory of one child object. RovaRT is driven through its
// exported functions only. scripts/run-bench prints every pair's figures and
// ratios.
#include <benchmark/benchmark.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/util/json_util.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "peer_data.h"

namespace rova_bench {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// One data set as every side holds it.
struct DataSet {
  std::string name;
  std::string message_name;  // in the .proto
  std::string type_name;     // in the RovaRT schema
  // Holds the reference taken by NewRovaFlat or NewRovaGame, which stays for the whole run because
  // the benchmarks reuse this instance.
  InstanceHandle rova = 0;
  std::unique_ptr<Message> generated;
  std::unique_ptr<Message> dynamic;
  std::string bytes;  // the generated class's deterministic bytes
  std::string json;   // RovaRT's JSON text
  // True when RovaRT, the generated class and the DynamicMessage give identical bytes. MarkBytes
  // reports a protobuf benchmark as an error otherwise.
  bool bytes_equal = false;
};

// Must stay declared before the data sets: globals are destroyed in reverse order, so the dynamic
// messages in them go before the factory and pool they depend on.
DynamicPeer dynamic_peer;
DataSet flat_set;
DataSet game_set;

// Quiet unless something goes wrong.
void LogToStderrAboveInfo(int32_t level, const char* text) {
  if (level >= 2) std::fprintf(stderr, "rovart[%d]: %s\n", level, text);
}

// Takes ownership of the generated message and fills the rest of the set from it. The caller must
// have set message_name, which selects the dynamic prototype, and name, which the mismatch message
// prints.
bool BuildDataSet(DataSet& set, std::unique_ptr<Message> generated, InstanceHandle rova) {
  set.generated = std::move(generated);
  set.rova = rova;
  set.bytes = DeterministicBytes(*set.generated);
  set.dynamic.reset(dynamic_peer.Prototype(set.message_name).New());
  // The dynamic message gets its content from the generated bytes rather than from a second fill
  // routine, so the two protobuf sides hold the same values.
  if (!set.dynamic->ParseFromString(set.bytes)) return false;
  set.bytes_equal = RovaBytes(rova) == set.bytes && DeterministicBytes(*set.dynamic) == set.bytes;
  // The text is copied into the set, where it serves as the input of the JSON read benchmarks and
  // as the size for the JSON byte rates.
  const char* json = RovaAPI_SerializeToJson(rova);
  if (json == nullptr) return false;
  set.json = json;
  // A mismatch is printed but does not fail the set-up, so the JSON, field access and lifetime
  // benchmarks can still run.
  if (!set.bytes_equal) {
    std::fprintf(stderr, "%s: RovaRT's protobuf bytes differ from the generated class's\n",
                 set.name.c_str());
  }
  return true;
}

bool SetUpDataSets(const char* proto_path) {
  RovaAPI_Redirect(LogToStderrAboveInfo);
  // The schema must be linked before NewRovaFlat and NewRovaGame create instances, and the peer
  // built before BuildDataSet asks it for a prototype. The first failure ends the set-up.
  if (!LinkRovaSchema() || !dynamic_peer.Build(proto_path)) return false;
  auto flat = std::make_unique<bench_peer::Flat>();
  FillFlat(*flat);
  flat_set.name = "flat";
  flat_set.message_name = "Flat";
  flat_set.type_name = "Bench.Flat";
  auto game = std::make_unique<bench_peer::GameData>();
  FillGame(*game);
  game_set.name = "game";
  game_set.message_name = "GameData";
  game_set.type_name = "Bench.GameData";
  // The game set is built only if the flat one succeeded, since && stops at the first false.
  return BuildDataSet(flat_set, std::move(flat), NewRovaFlat()) &&
         BuildDataSet(game_set, std::move(game), NewRovaGame());
}

// Called after the timed loop, when iterations() holds the final count. The argument is the size
// of one message, so 1,000 iterations over 250 bytes are reported as 250,000 bytes.
void MarkBytes(benchmark::State& state, const DataSet& set, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["bytes_equal"] = set.bytes_equal ? 1 : 0;
  if (!set.bytes_equal) state.SkipWithError("RovaRT's bytes differ from the generated class's");
}

// Drops the one reference a host took on a new instance.
void Discard(InstanceHandle handle) {
  // A newly made handle is not yet retained by the host, so the retain gives the release a
  // reference to drop; together they let the instance be freed.
  RovaAPI_RetainObject(handle);
  RovaAPI_ReleaseObject(handle);
}

// --- protobuf write ---

void RovaProtobufWrite(benchmark::State& state, const DataSet* set) {
  for (auto _ : state) {
    const RovaBuffer buffer = RovaAPI_SerializeToProtobuf(set->rova);
    benchmark::DoNotOptimize(buffer.data);
  }
  // The protobuf benchmarks pass the same generated size for RovaRT and for the peers, which makes
  // their byte rates directly comparable.
  MarkBytes(state, *set, set->bytes.size());
}

// Serves both peers: registration passes either the generated or the dynamic message, and the
// virtual calls do the rest.
void PeerProtobufWrite(benchmark::State& state, const Message* message, const DataSet* set) {
  std::string out;
  for (auto _ : state) {
    // Clearing keeps the string's capacity, so later iterations mostly measure encoding and not
    // the growth of the buffer.
    out.clear();
    google::protobuf::io::StringOutputStream output(&out);
    google::protobuf::io::CodedOutputStream stream(&output);
    // Deterministic mode sorts map entries by key, as DeterministicBytes does, so the timed output
    // matches the bytes compared at set-up and its cost includes that sort.
    stream.SetSerializationDeterministic(true);
    message->SerializeToCodedStream(&stream);
    // The coded stream takes more space from the string than it fills; Trim writes out what is
    // pending and hands back the rest, so the string holds exactly the message when it is passed
    // on.
    stream.Trim();
    benchmark::DoNotOptimize(out.data());
  }
  MarkBytes(state, *set, set->bytes.size());
}

// --- protobuf read: a new tree from the bytes, then freed ---

void RovaProtobufRead(benchmark::State& state, const DataSet* set) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(set->bytes.data());
  const auto length = static_cast<int32_t>(set->bytes.size());
  for (auto _ : state) {
    const InstanceHandle handle =
        RovaAPI_DeserializeObjectFromProtobuf(bytes, length, set->type_name.c_str());
    benchmark::DoNotOptimize(handle);
    // Freeing the tree is part of the measured time, matching the peers, whose unique_ptr destroys
    // the message at the end of the iteration.
    Discard(handle);
  }
  MarkBytes(state, *set, set->bytes.size());
}

void PeerProtobufRead(benchmark::State& state, const Message* prototype, const DataSet* set) {
  for (auto _ : state) {
    // New on the prototype yields an empty message of the prototype's own class, which lets one
    // function measure generated and dynamic parsing.
    std::unique_ptr<Message> message(prototype->New());
    if (!message->ParseFromString(set->bytes)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(message.get());
  }
  MarkBytes(state, *set, set->bytes.size());
}

// --- JSON write ---

void RovaJsonWrite(benchmark::State& state, const DataSet* set) {
  for (auto _ : state) benchmark::DoNotOptimize(RovaAPI_SerializeToJson(set->rova));
  // The JSON benchmarks use the length of RovaRT's text as the byte count for each library, so the
  // rate compares work on the same content, whatever the length of a library's own output.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set->json.size()));
}

// The floor: RapidJSON's pretty writer over a DOM of the same content.
void RapidJsonWrite(benchmark::State& state, const DataSet* set) {
  rapidjson::Document dom;
  // Parsing happens once, before the timing. Full precision gives correctly rounded doubles, so
  // the writer formats the values that the text stands for.
  dom.Parse<rapidjson::kParseFullPrecisionFlag>(set->json.c_str());
  for (auto _ : state) {
    // A new buffer per iteration puts its allocation and growth into the measured time.
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    dom.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set->json.size()));
}

void ProtobufJsonWrite(benchmark::State& state, const DataSet* set) {
  std::string out;
  for (auto _ : state) {
    out.clear();
    // With default options this prints without added whitespace and puts 64-bit integers in
    // quotes, so its text differs from the one RapidJSON's pretty writer makes.
    if (!google::protobuf::util::MessageToJsonString(*set->generated, &out).ok()) {
      state.SkipWithError("MessageToJsonString failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set->json.size()));
}

// --- JSON read of RovaRT's text ---

void RovaJsonRead(benchmark::State& state, const DataSet* set) {
  for (auto _ : state) {
    const InstanceHandle handle =
        RovaAPI_DeserializeObjectFromJson(set->json.c_str(), set->type_name.c_str());
    if (handle == 0) state.SkipWithError("RovaRT did not read its own JSON");
    Discard(handle);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set->json.size()));
}

void RapidJsonRead(benchmark::State& state, const DataSet* set) {
  for (auto _ : state) {
    rapidjson::Document document;
    // This form of Parse copies strings into the document and leaves the source untouched, so the
    // same text can be read again in the next iteration. The document's memory is released when
    // the iteration ends.
    document.Parse(set->json.c_str());
    if (document.HasParseError()) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(&document);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set->json.size()));
}

void ProtobufJsonRead(benchmark::State& state, const DataSet* set) {
  for (auto _ : state) {
    std::unique_ptr<Message> message(set->generated->New());
    // The parser accepts field names as spelled in the .proto as well as in lowerCamelCase, so a
    // key such as names_by_id is matched.
    if (!google::protobuf::util::JsonStringToMessage(set->json, message.get()).ok()) {
      state.SkipWithError("JsonStringToMessage failed");
    }
    benchmark::DoNotOptimize(message.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set->json.size()));
}

// --- field access: one write and one read by name per iteration ---

enum class Access { INT, DOUBLE, STRING };

// The names must exist, with the matching type, in both Bench.Flat and the protobuf Flat message,
// because RovaRT and reflection look up the same name.
const char* FieldNameOf(Access access) {
  switch (access) {
    case Access::INT: return "i2";
    case Access::DOUBLE: return "d2";
    case Access::STRING: return "s2";
  }
  return "";
}

// At 23 characters this is longer than the 15 that libstdc++ stores inside a std::string, so a
// protobuf string field needs heap storage for it.
constexpr const char* kAccessText = "a text written and read";

// Writes to the shared flat instance, so i2, d2 or s2 no longer hold their set-up values
// afterwards. These benchmarks are registered after the serialization ones, which in the default
// order therefore run on the original data.
void RovaFieldAccess(benchmark::State& state, Access access) {
  const char* name = FieldNameOf(access);
  const InstanceHandle flat = flat_set.rova;
  int32_t i = 0;
  for (auto _ : state) {
    switch (access) {
      case Access::INT: RovaAPI_SetFieldValue(flat, name, IntSlot(++i)); break;
      // The counter makes the number differ on each pass: the third iteration writes 3 as an int
      // or 1.5 as a double. The string case writes the same text each time.
      case Access::DOUBLE: RovaAPI_SetFieldValue(flat, name, DoubleSlot(++i * 0.5)); break;
      case Access::STRING: RovaAPI_SetFieldValue(flat, name, TextSlot(kAccessText)); break;
    }
    benchmark::DoNotOptimize(RovaAPI_GetFieldValue(flat, name));
  }
}

// The field must come from this message's descriptor and have the C++ type that the access names,
// because protobuf's reflection treats a mismatch as a fatal error.
void ReflectionAccess(Message& message, const FieldDescriptor* field, Access access, int32_t i,
                      std::string& scratch) {
  const Reflection* reflection = message.GetReflection();
  switch (access) {
    case Access::INT:
      reflection->SetInt32(&message, field, i);
      benchmark::DoNotOptimize(reflection->GetInt32(message, field));
      break;
    case Access::DOUBLE:
      reflection->SetDouble(&message, field, i * 0.5);
      benchmark::DoNotOptimize(reflection->GetDouble(message, field));
      break;
    case Access::STRING:
      reflection->SetString(&message, field, kAccessText);
      // GetStringReference may return the stored string itself or fill scratch and return that, so
      // scratch has to outlive the use of the result. The caller keeps one across iterations.
      benchmark::DoNotOptimize(reflection->GetStringReference(message, field, &scratch).data());
      break;
  }
}

// Reflection over the DynamicMessage, the field found by name on every call
// (for the write and for the read) or once beforehand.
void ReflectionFieldAccess(benchmark::State& state, Access access, bool cached) {
  Message& message = *flat_set.dynamic;
  const char* name = FieldNameOf(access);
  // Looked up before the loop, which keeps the search out of the cached timing; the by-name branch
  // does not use this pointer.
  const FieldDescriptor* field = message.GetDescriptor()->FindFieldByName(name);
  std::string scratch;
  int32_t i = 0;
  for (auto _ : state) {
    ++i;
    if (cached) {
      ReflectionAccess(message, field, access, i, scratch);
    } else {
      // Write and read each look the field up, as RovaRT's calls do.
      const Reflection* reflection = message.GetReflection();
      const auto* descriptor = message.GetDescriptor();
      // The calls are spelled out here because ReflectionAccess takes one descriptor for both
      // write and read, which would save the second lookup that this case is meant to include.
      switch (access) {
        case Access::INT:
          reflection->SetInt32(&message, descriptor->FindFieldByName(name), i);
          benchmark::DoNotOptimize(
              reflection->GetInt32(message, descriptor->FindFieldByName(name)));
          break;
        case Access::DOUBLE:
          reflection->SetDouble(&message, descriptor->FindFieldByName(name), i * 0.5);
          benchmark::DoNotOptimize(
              reflection->GetDouble(message, descriptor->FindFieldByName(name)));
          break;
        case Access::STRING:
          reflection->SetString(&message, descriptor->FindFieldByName(name), kAccessText);
          benchmark::DoNotOptimize(
              reflection
                  ->GetStringReference(message, descriptor->FindFieldByName(name), &scratch)
                  .data());
          break;
      }
    }
  }
}

// --- lifetime and memory of one child object ---

void RovaLifetime(benchmark::State& state) {
  for (auto _ : state) {
    // The type is given by name on each call, so the timing covers that lookup as well as the
    // creation and release, whereas the peers start from a ready prototype.
    const InstanceHandle child = RovaAPI_NewObject("Bench.Child");
    benchmark::DoNotOptimize(child);
    RovaAPI_RetainObject(child);
    RovaAPI_ReleaseObject(child);
  }
}

void PeerLifetime(benchmark::State& state, const Message* prototype) {
  for (auto _ : state) {
    // Without an arena, New allocates on the heap and the caller owns the result, so the delete
    // belongs to the measured lifetime.
    Message* child = prototype->New();
    benchmark::DoNotOptimize(child);
    delete child;
  }
}

// Averaging over many live objects spreads one-off allocations thinly: growth of 2,000,000 bytes
// would be reported as 200 per object.
constexpr int kLiveChildren = 10000;

// glibc's total for memory in allocated chunks, with their headers and rounding, so the figures
// show what an object costs the heap, including its separate allocations, and not just its sizeof.
size_t HeapInUse() { return mallinfo2().uordblks; }

void RovaMemory(benchmark::State& state) {
  // Sized before the first reading, so the vector's own storage does not count towards the
  // objects.
  std::vector<InstanceHandle> children(kLiveChildren);
  double per_object = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    for (InstanceHandle& child : children) {
      child = RovaAPI_NewObject("Bench.Child");
      // The retained reference keeps the object alive until the second reading has been taken; the
      // loop after it gives the references back.
      RovaAPI_RetainObject(child);
    }
    per_object = static_cast<double>(HeapInUse() - before) / kLiveChildren;
    for (InstanceHandle child : children) RovaAPI_ReleaseObject(child);
  }
  state.counters["bytes_per_object"] = per_object;
}

void PeerMemory(benchmark::State& state, const Message* prototype) {
  std::vector<std::unique_ptr<Message>> children(kLiveChildren);
  double per_object = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    for (auto& child : children) child.reset(prototype->New());
    // Read while the messages are still owned by the vector; resetting them first would remove the
    // memory being measured.
    per_object = static_cast<double>(HeapInUse() - before) / kLiveChildren;
    for (auto& child : children) child.reset();
  }
  state.counters["bytes_per_object"] = per_object;
}

// --- registration: names are pair/subject/side ---

void RegisterDataSetPairs(const DataSet* set) {
  // The data set must be complete by now, because the raw message pointers below are taken at
  // registration and used later, when the benchmarks run. They stay valid because the sets are
  // globals. For the flat set the first name becomes protobuf_write/flat/rova.
  const std::string& n = set->name;
  const Message* generated = set->generated.get();
  const Message* dynamic = set->dynamic.get();
  benchmark::RegisterBenchmark(("protobuf_write/" + n + "/rova").c_str(), RovaProtobufWrite, set);
  benchmark::RegisterBenchmark(("protobuf_write/" + n + "/generated").c_str(), PeerProtobufWrite,
                               generated, set);
  benchmark::RegisterBenchmark(("protobuf_write/" + n + "/dynamic").c_str(), PeerProtobufWrite,
                               dynamic, set);
  benchmark::RegisterBenchmark(("protobuf_read/" + n + "/rova").c_str(), RovaProtobufRead, set);
  benchmark::RegisterBenchmark(("protobuf_read/" + n + "/generated").c_str(), PeerProtobufRead,
                               generated, set);
  benchmark::RegisterBenchmark(("protobuf_read/" + n + "/dynamic").c_str(), PeerProtobufRead,
                               dynamic, set);
  benchmark::RegisterBenchmark(("json_write/" + n + "/rova").c_str(), RovaJsonWrite, set);
  benchmark::RegisterBenchmark(("json_write/" + n + "/rapidjson").c_str(), RapidJsonWrite, set);
  benchmark::RegisterBenchmark(("json_write/" + n + "/protobuf_json").c_str(), ProtobufJsonWrite,
                               set);
  benchmark::RegisterBenchmark(("json_read/" + n + "/rova").c_str(), RovaJsonRead, set);
  benchmark::RegisterBenchmark(("json_read/" + n + "/rapidjson").c_str(), RapidJsonRead, set);
  benchmark::RegisterBenchmark(("json_read/" + n + "/protobuf_json").c_str(), ProtobufJsonRead,
                               set);
}

void RegisterFieldAccessPairs() {
  // Three kinds with three sides each give nine benchmarks, such as field_access/int/rova; the
  // final bool chooses between a lookup per call and the cached descriptor.
  const std::pair<const char*, Access> kinds[] = {
      {"int", Access::INT}, {"double", Access::DOUBLE}, {"string", Access::STRING}};
  for (const auto& [name, access] : kinds) {
    const std::string prefix = std::string("field_access/") + name;
    benchmark::RegisterBenchmark((prefix + "/rova").c_str(), RovaFieldAccess, access);
    benchmark::RegisterBenchmark((prefix + "/reflection_by_name").c_str(), ReflectionFieldAccess,
                                 access, false);
    benchmark::RegisterBenchmark((prefix + "/reflection_cached").c_str(), ReflectionFieldAccess,
                                 access, true);
  }
}

void RegisterLifetimePairs() {
  // The prototype belongs to the factory inside dynamic_peer, which must already be built; the
  // benchmarks borrow the pointer and create their own messages from it.
  const Message* dynamic = &dynamic_peer.Prototype("Child");
  const Message* generated = &bench_peer::Child::default_instance();
  benchmark::RegisterBenchmark("lifetime/child/rova", RovaLifetime);
  benchmark::RegisterBenchmark("lifetime/child/dynamic", PeerLifetime, dynamic);
  benchmark::RegisterBenchmark("lifetime/child/generated", PeerLifetime, generated);
  // One iteration is enough, as the result is a byte count and not a time, and a single pass
  // already creates 10,000 objects.
  benchmark::RegisterBenchmark("memory/child/rova", RovaMemory)->Iterations(1);
  benchmark::RegisterBenchmark("memory/child/dynamic", PeerMemory, dynamic)->Iterations(1);
  benchmark::RegisterBenchmark("memory/child/generated", PeerMemory, generated)->Iterations(1);
}

}  // namespace
}  // namespace rova_bench

int main(int argc, char** argv) {
  // Initialize takes the benchmark library's own flags out of argv. The data sets come next, since
  // registration reads pointers from them, and the run comes last because it covers what has been
  // registered by then.
  benchmark::Initialize(&argc, argv);
  if (!rova_bench::SetUpDataSets(ROVA_BENCH_PROTO)) {
    std::fprintf(stderr, "the data sets could not be built\n");
    return 1;
  }
  rova_bench::RegisterDataSetPairs(&rova_bench::flat_set);
  rova_bench::RegisterDataSetPairs(&rova_bench::game_set);
  rova_bench::RegisterFieldAccessPairs();
  rova_bench::RegisterLifetimePairs();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
