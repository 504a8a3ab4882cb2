/*
 * Builds the same flat record and game tree as protobuf messages and as RovaRT instances, and
 * turns either into protobuf bytes for comparison. FillFlat and FillGame hold the scalar values;
 * the RovaRT builders fill a temporary message and copy its scalars, while children, names and
 * loot come from shared index-based helpers. LinkRovaSchema must succeed before an instance is
 * created, and DynamicPeer::Build before a prototype is requested. A value or field changed on one
 * side has to be matched on the other, or the byte comparison fails.
 */
#include "peer_data.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

namespace rova_bench {
namespace {

// Has to stay equivalent to the messages in the .proto, names and types included, because the
// builders set fields by these names and the serialized bytes are compared.
constexpr const char* kRovaSchema =
    "struct Bench.Flat {\n"
    "  int i1; int i2; int i3; int i4;\n"
    "  long l1; long l2; long l3;\n"
    "  float f1; float f2; float f3;\n"
    "  double d1; double d2; double d3;\n"
    "  bool b1; bool b2;\n"
    "  string s1; string s2; string s3; string s4; string s5;\n"
    "}\n"
    "struct Bench.Child { int id; long score; float x; double y; bool alive; string tag; }\n"
    "struct Bench.Loot { int count; string label; }\n"
    "struct Bench.GameData {\n"
    "  int level; long xp; float speed; double health; bool online; int rank; long gold;\n"
    "  double mana; string name;\n"
    "  Bench.Child[] children;\n"
    "  <int, string> names_by_id;\n"
    "  <string, Bench.Loot> loot;\n"
    "}\n";

// One child, name and loot entry per index; the same numbers on every side.
struct ChildValues {
  int32_t id;
  int64_t score;
  float x;
  double y;
  bool alive;
  std::string tag;
};

// Index 3 gives id 22, score 3000014, x 3.5, y 0.875, alive false and tag child-3. The score is
// multiplied in 64 bits, since an int would overflow from index 2148 on. The fractions are binary
// ones, so x and y are exact.
ChildValues ChildAt(int i) {
  return {i * 7 + 1, int64_t{i} * 1000003 + 5, 0.5f + static_cast<float>(i),
          0.125 + i * 0.25, i % 3 != 0, "child-" + std::to_string(i)};
}

std::string NameAt(int i) { return "name-" + std::to_string(i); }

std::string LootKeyAt(int i) {
  char key[16];
  // Index 7 gives loot-007. Padding to three digits makes text order equal numeric order up to
  // 999, and such a key fits the 16-byte buffer with its terminator.
  std::snprintf(key, sizeof(key), "loot-%03d", i);
  return key;
}

std::string LootLabelAt(int i) { return "label of loot " + std::to_string(i); }

// The third text is written as escaped non-ASCII bytes, so it does not depend on the encoding of
// the source file.
constexpr const char* kFlatTexts[5] = {"alpha", "a somewhat longer text field",
                                       "\xE5\xA4\xA7\xE5\xAD\xA6", "x", "the fifth text"};

InstanceHandle Field(InstanceHandle object, const char* name) {
  return RovaAPI_GetFieldValue(object, name);
}

// Returned without a retain: NewRovaGame passes the handle straight to the array instead of
// keeping a host reference.
InstanceHandle NewRovaChild(int i) {
  const ChildValues v = ChildAt(i);
  const InstanceHandle child = RovaAPI_NewObject("Bench.Child");
  RovaAPI_SetFieldValue(child, "id", IntSlot(v.id));
  RovaAPI_SetFieldValue(child, "score", static_cast<RovaValueSlot>(v.score));
  RovaAPI_SetFieldValue(child, "x", FloatSlot(v.x));
  RovaAPI_SetFieldValue(child, "y", DoubleSlot(v.y));
  RovaAPI_SetFieldValue(child, "alive", v.alive ? 1 : 0);
  RovaAPI_SetFieldValue(child, "tag", TextSlot(v.tag.c_str()));
  return child;
}

InstanceHandle NewRovaLoot(int i) {
  const InstanceHandle loot = RovaAPI_NewObject("Bench.Loot");
  RovaAPI_SetFieldValue(loot, "count", IntSlot(i + 1));
  // The slot carries just a pointer, and the temporary string behind it lives until the end of
  // this statement, so the text is valid for the duration of the call.
  RovaAPI_SetFieldValue(loot, "label", TextSlot(LootLabelAt(i).c_str()));
  return loot;
}

}  // namespace

RovaValueSlot FloatSlot(float value) {
  uint32_t bits;
  // Copies the bit pattern instead of converting the number: 1.5f becomes 0x3FC00000, where a cast
  // would give 1. Returning it as an unsigned value leaves the upper half of the slot zero.
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

RovaValueSlot DoubleSlot(double value) {
  uint64_t bits;
  // As for floats, but the pattern takes 64 bits: 1.5 becomes 0x3FF8000000000000.
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

bool LinkRovaSchema() {
  // Drops what was loaded earlier, so the link covers this schema alone; it is attempted only if
  // the load succeeds.
  RovaAPI_Clear();
  return RovaAPI_Load("bench.rova", kRovaSchema) && RovaAPI_Link();
}

// No field is left at zero, false or empty, values that proto3 omits for plain fields, so each one
// takes part in the encoding. Negative and large numbers exercise the longer integer forms.
void FillFlat(bench_peer::Flat& m) {
  m.set_i1(-12345);
  m.set_i2(7);
  m.set_i3(2000000000);
  m.set_i4(300);
  m.set_l1(-9000000000LL);
  m.set_l2(42);
  m.set_l3(1LL << 50);
  m.set_f1(1.5f);
  m.set_f2(-0.25f);
  m.set_f3(3.0e10f);
  m.set_d1(3.141592653589793);
  m.set_d2(-2.5e-8);
  m.set_d3(1.0e100);
  m.set_b1(true);
  m.set_b2(true);
  m.set_s1(kFlatTexts[0]);
  m.set_s2(kFlatTexts[1]);
  m.set_s3(kFlatTexts[2]);
  m.set_s4(kFlatTexts[3]);
  m.set_s5(kFlatTexts[4]);
}

InstanceHandle NewRovaFlat() {
  // The numbers are read back from a filled message, which keeps FillFlat their single source; the
  // strings come from kFlatTexts on both sides.
  bench_peer::Flat m;
  FillFlat(m);
  const InstanceHandle flat = RovaAPI_NewObject("Bench.Flat");
  RovaAPI_RetainObject(flat);
  const auto ints = {std::make_pair("i1", m.i1()), std::make_pair("i2", m.i2()),
                     std::make_pair("i3", m.i3()), std::make_pair("i4", m.i4())};
  for (const auto& [name, value] : ints) RovaAPI_SetFieldValue(flat, name, IntSlot(value));
  RovaAPI_SetFieldValue(flat, "l1", static_cast<RovaValueSlot>(m.l1()));
  RovaAPI_SetFieldValue(flat, "l2", static_cast<RovaValueSlot>(m.l2()));
  RovaAPI_SetFieldValue(flat, "l3", static_cast<RovaValueSlot>(m.l3()));
  RovaAPI_SetFieldValue(flat, "f1", FloatSlot(m.f1()));
  RovaAPI_SetFieldValue(flat, "f2", FloatSlot(m.f2()));
  RovaAPI_SetFieldValue(flat, "f3", FloatSlot(m.f3()));
  RovaAPI_SetFieldValue(flat, "d1", DoubleSlot(m.d1()));
  RovaAPI_SetFieldValue(flat, "d2", DoubleSlot(m.d2()));
  RovaAPI_SetFieldValue(flat, "d3", DoubleSlot(m.d3()));
  RovaAPI_SetFieldValue(flat, "b1", m.b1() ? 1 : 0);
  RovaAPI_SetFieldValue(flat, "b2", m.b2() ? 1 : 0);
  const char* names[5] = {"s1", "s2", "s3", "s4", "s5"};
  for (int i = 0; i < 5; ++i) RovaAPI_SetFieldValue(flat, names[i], TextSlot(kFlatTexts[i]));
  return flat;
}

void FillGame(bench_peer::GameData& m) {
  m.set_level(42);
  m.set_xp(123456789012LL);
  m.set_speed(7.25f);
  m.set_health(99.5);
  m.set_online(true);
  m.set_rank(-3);
  m.set_gold(1000000);
  m.set_mana(0.001);
  m.set_name("the game data tree");
  for (int i = 0; i < kChildCount; ++i) {
    const ChildValues v = ChildAt(i);
    bench_peer::Child* child = m.add_children();
    child->set_id(v.id);
    child->set_score(v.score);
    child->set_x(v.x);
    child->set_y(v.y);
    child->set_alive(v.alive);
    child->set_tag(v.tag);
  }
  for (int i = 0; i < kNameCount; ++i) (*m.mutable_names_by_id())[i] = NameAt(i);
  for (int i = 0; i < kLootCount; ++i) {
    // Indexing a protobuf map inserts a default entry for a new key and returns a reference to it,
    // which is then filled in place.
    bench_peer::Loot& loot = (*m.mutable_loot())[LootKeyAt(i)];
    loot.set_count(i + 1);
    loot.set_label(LootLabelAt(i));
  }
}

InstanceHandle NewRovaGame() {
  bench_peer::GameData m;
  FillGame(m);
  const InstanceHandle game = RovaAPI_NewObject("Bench.GameData");
  RovaAPI_RetainObject(game);
  RovaAPI_SetFieldValue(game, "level", IntSlot(m.level()));
  RovaAPI_SetFieldValue(game, "xp", static_cast<RovaValueSlot>(m.xp()));
  RovaAPI_SetFieldValue(game, "speed", FloatSlot(m.speed()));
  RovaAPI_SetFieldValue(game, "health", DoubleSlot(m.health()));
  RovaAPI_SetFieldValue(game, "online", m.online() ? 1 : 0);
  RovaAPI_SetFieldValue(game, "rank", IntSlot(m.rank()));
  RovaAPI_SetFieldValue(game, "gold", static_cast<RovaValueSlot>(m.gold()));
  RovaAPI_SetFieldValue(game, "mana", DoubleSlot(m.mana()));
  RovaAPI_SetFieldValue(game, "name", TextSlot(m.name().c_str()));
  // A new object already offers its array and maps through their fields, so the containers are
  // fetched and filled, not created and assigned.
  const InstanceHandle children = Field(game, "children");
  // The resize comes first because items are then set by index, from 0 to kChildCount - 1.
  RovaAPI_ResizeArray(children, kChildCount);
  for (int i = 0; i < kChildCount; ++i) {
    RovaAPI_SetArrayItemValue(children, i, NewRovaChild(i));
  }
  const InstanceHandle names = Field(game, "names_by_id");
  for (int i = 0; i < kNameCount; ++i) {
    RovaAPI_SetMapItemValue(names, IntSlot(i), TextSlot(NameAt(i).c_str()));
  }
  const InstanceHandle loot = Field(game, "loot");
  for (int i = 0; i < kLootCount; ++i) {
    RovaAPI_SetMapItemValue(loot, TextSlot(LootKeyAt(i).c_str()), NewRovaLoot(i));
  }
  return game;
}

std::string DeterministicBytes(const google::protobuf::Message& message) {
  std::string bytes;
  {
    // The inner scope ends the streams before the string is returned: the coded stream's
    // destructor flushes it and gives back the unused space it had taken from the string.
    google::protobuf::io::StringOutputStream output(&bytes);
    google::protobuf::io::CodedOutputStream stream(&output);
    // Map iteration order is otherwise unspecified, and equal messages could then give different
    // bytes.
    stream.SetSerializationDeterministic(true);
    message.SerializeToCodedStream(&stream);
  }
  return bytes;
}

std::string RovaBytes(InstanceHandle handle) {
  const RovaBuffer buffer = RovaAPI_SerializeToProtobuf(handle);
  // Copies by length, since protobuf data can contain zero bytes that would end a C string early.
  return std::string(reinterpret_cast<const char*>(buffer.data),
                     static_cast<size_t>(buffer.length));
}

bool DynamicPeer::Build(const std::string& proto_path) {
  std::ifstream file(proto_path);
  if (!file) return false;
  std::stringstream text;
  text << file.rdbuf();
  const std::string proto = text.str();
  google::protobuf::io::ArrayInputStream input(proto.data(), static_cast<int>(proto.size()));
  google::protobuf::io::Tokenizer tokenizer(&input, nullptr);
  google::protobuf::FileDescriptorProto file_proto;
  google::protobuf::compiler::Parser parser;
  if (!parser.Parse(&tokenizer, &file_proto)) return false;
  // The parser leaves the name empty, and the pool needs one to register the file.
  file_proto.set_name("peer_bench.proto");
  if (pool_.BuildFile(file_proto) == nullptr) return false;
  // Created only after the file has been built. The factory refers to the pool, so the pool must
  // outlive it, which the order of the two members ensures.
  factory_ = std::make_unique<google::protobuf::DynamicMessageFactory>(&pool_);
  return true;
}

const google::protobuf::Message& DynamicPeer::Prototype(const std::string& message_name) {
  // Build must have succeeded first, and the name must be a message of the bench_peer package,
  // given without it: Flat is looked up as bench_peer.Flat. The factory owns the prototype, so
  // callers create their messages with New.
  return *factory_->GetPrototype(pool_.FindMessageTypeByName("bench_peer." + message_name));
}

}  // namespace rova_bench
