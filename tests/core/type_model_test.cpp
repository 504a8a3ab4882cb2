/*
 * Checks the lookup tables and hash functions beneath the type model: keywords, field type names
 * and classes, built-in field records, the default type record and the FNV-1a hash map. The
 * functions are called directly, with no instance registered and no schema linked. Lookups answer
 * unknown input with a fallback value instead of an error, so many cases here pin down what that
 * fallback is.
 */
#include "core/type_model.h"

#include <gtest/gtest.h>

namespace rova {
namespace {

// The whole text has to match, case included, so "Int" and "int " both miss. A miss yields OBJECT
// rather than UNKNOWN, and "enum" is a miss too, although ENUM exists as a field type.
TEST(KeywordTablesTest, FieldTypeKeywordsAreExact) {
  const std::pair<const char*, RovaFieldType> cases[] = {
      {"int", RovaFieldType::INT},         {"long", RovaFieldType::LONG},
      {"float", RovaFieldType::FLOAT},     {"double", RovaFieldType::DOUBLE},
      {"bool", RovaFieldType::BOOL},       {"string", RovaFieldType::STRING},
      {"Mesh", RovaFieldType::MESH},       {"Shader", RovaFieldType::SHADER},
      {"Texture", RovaFieldType::TEXTURE}, {"Prefab", RovaFieldType::PREFAB},
      {"Int", RovaFieldType::OBJECT},      {"String", RovaFieldType::OBJECT},
      {"texture", RovaFieldType::OBJECT},  {"", RovaFieldType::OBJECT},
      {"int ", RovaFieldType::OBJECT},     {"enum", RovaFieldType::OBJECT},
  };
  for (const auto& [text, type] : cases) EXPECT_EQ(ParseFieldTypeKeyword(text), type) << text;
}

TEST(KeywordTablesTest, TagAndKindKeywordsAreExact) {
  EXPECT_EQ(ParseTagKeyword("BuiltIn"), RovaTag::BUILT_IN);
  EXPECT_EQ(ParseTagKeyword("ReadOnly"), RovaTag::READ_ONLY);
  EXPECT_EQ(ParseTagKeyword("Singleton"), RovaTag::SINGLETON);
  EXPECT_EQ(ParseTagKeyword("Flags"), RovaTag::FLAGS);
  EXPECT_EQ(ParseTagKeyword("Key"), RovaTag::KEY);
  EXPECT_EQ(ParseTagKeyword("ThreadSafe"), RovaTag::THREAD_SAFE);
  // A keyword with the wrong case is not an error; it yields 0, which equals none of the tags
  // above.
  EXPECT_EQ(ParseTagKeyword("readonly"), 0u);
  EXPECT_EQ(ParseTagKeyword("threadSafe"), 0u);
  EXPECT_EQ(ParseTagKeyword(""), 0u);

  EXPECT_EQ(ParseRovaTypeKeyword("struct"), RovaType::STRUCT);
  EXPECT_EQ(ParseRovaTypeKeyword("component"), RovaType::COMPONENT);
  EXPECT_EQ(ParseRovaTypeKeyword("tuple"), RovaType::TUPLE);
  EXPECT_EQ(ParseRovaTypeKeyword("config"), RovaType::CONFIG);
  EXPECT_EQ(ParseRovaTypeKeyword("Struct"), RovaType::UNKNOWN);
  EXPECT_EQ(ParseRovaTypeKeyword(""), RovaType::UNKNOWN);
}

TEST(KeywordTablesTest, FieldTypeNames) {
  // The codes are written as numbers, so the test fixes the numeric values along with the names.
  // Codes 17 to 20 have no name here even though the next test counts them as scalars.
  const std::pair<uint32_t, const char*> cases[] = {
      {1, "int"},       {2, "long"},     {3, "float"},
      {4, "double"},    {5, "bool"},     {6, "enum"},
      {7, "string"},    {256, "array"},  {257, "map"},
      {4096, "object"}, {0, "unknown"},  {17, "unknown"},
      {18, "unknown"},  {19, "unknown"}, {20, "unknown"},
      {153, "unknown"}, {8, "unknown"},  {0xFFFFFFFFu, "unknown"},
  };
  for (const auto& [code, name] : cases) {
    // The cast lets numbers without an enumerator through, and these must still give a readable
    // name. EXPECT_STREQ compares the characters, not the pointers.
    EXPECT_STREQ(GetFieldTypeName(static_cast<RovaFieldType>(code)), name) << code;
  }
}

TEST(KeywordTablesTest, ScalarAndAssetCodes) {
  for (uint32_t code : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 17u, 18u, 19u, 20u}) {
    EXPECT_TRUE(IsScalarType(static_cast<RovaFieldType>(code))) << code;
  }
  // Includes the neighbours of both scalar ranges: 0 and 8 around 1 to 7, and 16 and 21 around 17
  // to 20.
  for (uint32_t code : {0u, 8u, 16u, 21u, 153u, 256u, 257u, 4096u}) {
    EXPECT_FALSE(IsScalarType(static_cast<RovaFieldType>(code))) << code;
  }
  EXPECT_TRUE(IsAssetType(RovaFieldType::MESH));
  EXPECT_TRUE(IsAssetType(RovaFieldType::PREFAB));
  EXPECT_FALSE(IsAssetType(RovaFieldType::STRING));
}

TEST(BuiltinFieldMetaTest, RecordsMatchTheirCodes) {
  // The sizes are those of the stored value: a BOOL takes 4 bytes, not 1, and a STRING takes 8
  // however long its text is.
  const struct {
    RovaFieldType type;
    uint64_t size;
  } cases[] = {
      {RovaFieldType::INT, 4},     {RovaFieldType::LONG, 8},    {RovaFieldType::FLOAT, 4},
      {RovaFieldType::DOUBLE, 8},  {RovaFieldType::BOOL, 4},    {RovaFieldType::STRING, 8},
      {RovaFieldType::MESH, 16},   {RovaFieldType::SHADER, 16}, {RovaFieldType::TEXTURE, 16},
      {RovaFieldType::PREFAB, 16},
  };
  for (const auto& c : cases) {
    const RovaFieldMeta& meta = GetBuiltinFieldMeta(c.type);
    EXPECT_EQ(meta.type, c.type);
    EXPECT_EQ(meta.size, c.size);
    EXPECT_EQ(meta.id, static_cast<uint32_t>(c.type));
    EXPECT_TRUE(meta.extern_name.empty());
    EXPECT_EQ(meta.length, 0u);
  }
  // The lookup returns a reference, so it has no null to signal a miss. Types without a record get
  // one of type UNKNOWN with size and id 0, and a caller has to look at the type to notice.
  for (RovaFieldType other : {RovaFieldType::ENUM, RovaFieldType::OBJECT, RovaFieldType::UNKNOWN,
                              RovaFieldType::ARRAY, RovaFieldType::FIXED_ARRAY}) {
    const RovaFieldMeta& meta = GetBuiltinFieldMeta(other);
    EXPECT_EQ(meta.type, RovaFieldType::UNKNOWN);
    EXPECT_EQ(meta.size, 0u);
    EXPECT_EQ(meta.id, 0u);
  }
}

TEST(DefaultTypeMetaTest, IsAnEmptyUnknownRecord) {
  const TypeMeta& meta = GetDefaultTypeMeta();
  EXPECT_EQ(meta.type, TypeMetaType::UNKNOWN);
  EXPECT_EQ(meta.id, 0u);
  EXPECT_TRUE(meta.name.empty());
  EXPECT_TRUE(meta.src_path.empty());
  // ASSERT rather than EXPECT, because the lines below dereference the pointer.
  ASSERT_NE(meta.rova_meta(), nullptr);
  EXPECT_EQ(meta.rova_meta()->type, RovaType::UNKNOWN);
  EXPECT_TRUE(meta.rova_meta()->fields.empty());
  EXPECT_EQ(meta.rova_meta()->size, 0u);
}

TEST(HashMapTest, StartsWithEightBucketsAndLoadFactorOne) {
  HashMap<std::string, int> map;
  // Only a lower bound, unlike the handle table's exact 8: a map may start with more buckets than
  // requested.
  EXPECT_GE(map.bucket_count(), 8u);
  EXPECT_FLOAT_EQ(map.max_load_factor(), 1.0f);
}

TEST(HashMapTest, HashesIntegersOverTheirBytesLeastSignificantFirst) {
  // 0x0101 laid out with its lowest byte first. The 4-byte and 8-byte inputs differ only in
  // trailing zeros, but FNV-1a multiplies once for each byte, zeros included, so the width is part
  // of the hash.
  const unsigned char bytes[8] = {0x01, 0x01, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Fnv1aHash()(uint64_t{0x0101}), Fnv1a(bytes, 8));
  EXPECT_EQ(Fnv1aHash()(uint32_t{0x0101}), Fnv1a(bytes, 4));
  // With no bytes to mix in, the starting value comes back unchanged.
  EXPECT_EQ(Fnv1a("", 0), kFnvOffsetBasis);
  // Reference value of 64-bit FNV-1a for "a".
  EXPECT_EQ(Fnv1aHash()(std::string("a")), 0xaf63dc4c8601ec8cull);
}

TEST(HashMapTest, IntegerHashesEqualTheBytewiseHash) {
  // Zero bytes anywhere: leading, inside and trailing runs of every length.
  const uint64_t values[] = {0,
                             1,
                             0xFF,
                             0x100,
                             0x101,
                             0x10000,
                             0xFFFFFF,
                             0x1000000,
                             0x80000000,
                             0xFFFFFFFF,
                             0x100000000,
                             0x0100000000000001,
                             1ull << 63,
                             ~0ull,
                             0x00FF00FF00FF00FF,
                             0x1234567890ABCDEF};
  for (uint64_t value : values) {
    unsigned char bytes[8];
    // Shifting gives the same byte order on any host, which copying the integer's memory would
    // not: 0x100 becomes 00 01 followed by six zeros.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    EXPECT_EQ(Fnv1aHash()(value), Fnv1a(bytes, 8)) << std::hex << value;
    // The cast keeps the low 32 bits, which are bytes[0] to bytes[3]; 0x100000000 is thus hashed
    // as four zero bytes.
    EXPECT_EQ(Fnv1aHash()(static_cast<uint32_t>(value)), Fnv1a(bytes, 4)) << std::hex << value;
    // At width 1 the higher bytes must not leak into the result: 0x1234567890ABCDEF hashes as the
    // single byte 0xEF.
    EXPECT_EQ(Fnv1aLittleEndian(value, 1), Fnv1a(bytes, 1)) << std::hex << value;
  }
}

}  // namespace
}  // namespace rova
