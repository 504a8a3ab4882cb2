#pragma once

#include <cstdint>

#include "rovart/rova_api.h"

namespace rova_fuzz {

// Log lines are part of what runs (formatting included) but are not shown:
// a fuzzer prints nothing but its own findings.
inline void DropLogLine(int32_t, const char*) {}

inline void SilenceLog() {
  static const bool silenced = (RovaAPI_Redirect(DropLogLine), true);
  (void)silenced;
}

// Every field form, every kind, nested objects, containers of objects and
// enums, object keys, and both forms of config container.
inline constexpr char kRichSchema[] = R"(
[Flags]
enum Fuzz.Layer {
  NONE = 0,
  GROUND = 1,
  WATER = 4,
  AIR = 2,
}

enum Mood {
  CALM,
  ANGRY = 7,
  TOP = 2147483647,
  WRAPPED,
}

struct Fuzz.Leaf {
  int a;
  string s;
  Mood mood;
}

struct Fuzz.Unit {
  [ReadOnly] string name;
  int hp;
  long xp;
  float speed;
  double mass;
  bool alive;
  Fuzz.Layer layer;
  Mood mood;
  Fuzz.Leaf leaf;
  int[] ids;
  string[] tags;
  double[] samples;
  Mood[] moods;
  Fuzz.Leaf[] leaves;
  <string, Fuzz.Leaf> by_name;
  <int, float> weights;
  <Mood, string> labels;
  <long, Fuzz.Leaf> leaves_by_id;
  <bool, double> switches;
  <Fuzz.Leaf, int> by_leaf;
  int[3] slots;
  Mesh body;
  Texture skin;
}

struct Fuzz.Squad {
  Fuzz.Unit lead;
  Fuzz.Unit[] members;
  <string, Fuzz.Unit> by_name;
  Config.Fuzz.Settings settings;
}

[Singleton]
component Fuzz.World {
  [ThreadSafe] Fuzz.Unit[] units;
  Fuzz.Squad squad;
}

tuple Fuzz.Pair {
  Fuzz.World left;
  Fuzz.World right;
}

config Fuzz.Settings {
  [Key] int id;
  string title;
  int[] codes;
  Mood mood;
  Config.Tuning tuning;
}

config Tuning {
  string label;
  Mood[] moods;
}
)";

inline constexpr char kRichSchemaPath[] = "fuzz/rich.schema";

// Loads and links the rich schema; false when it does not link.
inline bool LinkRichSchema() {
  return RovaAPI_Load(kRichSchemaPath, kRichSchema) && RovaAPI_Link();
}

// The struct-like types an input may name, known and unknown.
inline constexpr const char* kTypeNames[] = {
    "Fuzz.Unit",      "Fuzz.Leaf",          "Fuzz.Squad",     "Fuzz.World",  "Fuzz.Pair",
    "Config.Fuzz.Settings", "Config.Fuzz.SettingsMap", "Config.Tuning",
    "Config.TuningArray", "RovaModelMetaData", "RovaRT.TypeMeta", "Mood",
    "Fuzz.Layer",     "NoSuchType",         "",
};

// Element, key and value types of containers: (code, name) pairs, including
// codes and names that do not fit together.
struct ContainerType {
  uint32_t code;
  const char* name;
};

inline constexpr ContainerType kContainerTypes[] = {
    {1, ""},          {2, ""},           {3, ""},          {4, ""},
    {5, ""},          {6, "Mood"},       {6, "Fuzz.Layer"}, {7, ""},
    {4096, "Fuzz.Leaf"}, {4096, "Fuzz.Unit"}, {4096, "Config.Fuzz.Settings"},
    {4096, "RovaField"}, {6, "NoSuchEnum"}, {4096, "NoSuchType"}, {4096, "Mood"},
    {6, "Fuzz.Leaf"}, {0, ""},           {17, ""},         {153, ""},
    {256, ""},        {257, ""},         {9999, "Fuzz.Leaf"},
};

inline constexpr const char* kFieldNames[] = {
    "name",   "hp",      "xp",        "speed",     "mass",         "alive",
    "layer",  "mood",    "leaf",      "pair",      "ids",          "tags",
    "samples", "moods",  "leaves",    "escorts",   "by_name",      "weights",
    "labels", "leaves_by_id", "switches", "by_leaf", "slots",      "body",
    "skin",   "a",       "s",         "first",     "second",       "units",
    "hero",   "id",      "title",     "gravity",   "Values",       "nope",
    "",
};

template <typename T, size_t N>
constexpr size_t CountOf(const T (&)[N]) {
  return N;
}

}  // namespace rova_fuzz
