#include <gtest/gtest.h>

#include "core/runtime.h"
#include "link_test_support.h"

namespace rova {
namespace {

using testing::LinkTest;

TEST_F(LinkTest, NothingIsFoundBeforeALink) {
  Load("a", "struct TypeMeta { }");
  for (const char* name : {"TypeMeta", "RovaRT.TypeMeta", "", "Nope"}) {
    EXPECT_FALSE(runtime_.HasType(name)) << name;
    const TypeMeta& meta = runtime_.GetTypeMeta(name);
    EXPECT_EQ(&meta, &GetDefaultTypeMeta());
    EXPECT_EQ(meta.type, TypeMetaType::UNKNOWN);
    EXPECT_TRUE(meta.name.empty());
  }
}

TEST_F(LinkTest, ShortNamesFindMetaTypes) {
  ASSERT_TRUE(runtime_.Link());
  EXPECT_TRUE(runtime_.HasType("TypeMeta"));
  EXPECT_EQ(runtime_.GetTypeMeta("TypeMeta").name, "RovaRT.TypeMeta");
  EXPECT_EQ(&runtime_.GetTypeMetaForUpdate("TypeMeta"), &runtime_.GetTypeMeta("RovaRT.TypeMeta"));
  EXPECT_FALSE(runtime_.HasType("RovaRT.RovaRT.TypeMeta"));
  EXPECT_FALSE(runtime_.HasType(""));
  EXPECT_FALSE(runtime_.HasType("RovaRT."));
}

TEST_F(LinkTest, AHostTypeWinsForItsShortName) {
  Load("host", "struct TypeMeta { int mine; }");
  ASSERT_TRUE(runtime_.Link());
  EXPECT_EQ(runtime_.GetTypeMeta("TypeMeta").name, "TypeMeta");
  EXPECT_EQ(runtime_.GetTypeMeta("RovaRT.TypeMeta").name, "RovaRT.TypeMeta");
}

TEST_F(LinkTest, UnknownNamesShareOneModifiableFallback) {
  ASSERT_TRUE(runtime_.Link());
  TypeMeta& fallback = runtime_.GetTypeMetaForUpdate("Nope");
  EXPECT_EQ(fallback.type, TypeMetaType::UNKNOWN);
  EXPECT_EQ(&runtime_.GetTypeMetaForUpdate("AlsoNope"), &fallback);
  EXPECT_EQ(runtime_.type_registry.size(), 10u);  // nothing was inserted
}

}  // namespace
}  // namespace rova
