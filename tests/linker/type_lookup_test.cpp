/*
 * Checks how type names are looked up in the runtime after Load, Link and Clear. A name is matched
 * as written first and then as the short form of a `RovaRT.` name; a miss gives a fallback of type
 * UNKNOWN instead of a null. Linking and clearing replace the registry, so a reference from an
 * earlier lookup must not be relied on afterwards.
 */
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
  // The prefix is not applied on top of itself, and it does not turn an empty name into a match.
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

// A thread remembers its last lookup; every change of the registry must make
// it look again.
TEST_F(LinkTest, LookupsFollowTheRegistryAcrossClearAndLink) {
  Load("a", "struct A { int x; }");
  ASSERT_TRUE(runtime_.Link());
  const TypeMeta* first = &runtime_.GetTypeMeta("A");
  EXPECT_EQ(first->name, "A");
  // Makes the short name the thread's last lookup just before its meaning changes.
  EXPECT_EQ(runtime_.GetTypeMeta("TypeMeta").name, "RovaRT.TypeMeta");

  // The short name now names a host type: the meta type no longer answers.
  Load("b", "struct TypeMeta { int mine; }");
  ASSERT_TRUE(runtime_.Link());
  EXPECT_EQ(runtime_.GetTypeMeta("TypeMeta").name, "TypeMeta");
  const TypeMeta& relinked = runtime_.GetTypeMeta("A");
  // Compares addresses, since a stale entry would be named A as well.
  EXPECT_EQ(&relinked, &runtime_.type_registry.at("A"));

  // A failed link and a Clear leave nothing to find.
  ASSERT_TRUE(runtime_.HasType("A"));
  // The hit on A just above is what the thread remembers now, so the checks after the failed link
  // would expose an old answer. The same is done before the last Clear.
  Load("c", "struct Broken { Missing m; }");
  EXPECT_FALSE(runtime_.Link());
  EXPECT_FALSE(runtime_.HasType("A"));
  EXPECT_EQ(&runtime_.GetTypeMeta("A"), &GetDefaultTypeMeta());
  runtime_.Clear();
  Load("a", "struct A { int x; }");
  ASSERT_TRUE(runtime_.Link());
  ASSERT_TRUE(runtime_.HasType("A"));
  runtime_.Clear();
  EXPECT_FALSE(runtime_.HasType("A"));
}

}  // namespace
}  // namespace rova
