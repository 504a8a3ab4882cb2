#include "instances/object_instance.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/runtime.h"
#include "core/value.h"
#include "instances/test_registry.h"
#include "rovart/rova_api.h"

namespace rova {
namespace {

using testing::CapturedLog;
using testing::InstanceTest;

class ObjectInstanceTest : public InstanceTest {
 protected:
  int32_t RefCount(InstanceHandle handle) {
    const RovaInstance* instance = GetRuntime().FindInstance(handle);
    return instance == nullptr ? -1000 : instance->GetRefCount();
  }
};

TEST_F(ObjectInstanceTest, NewObjectDrawsTheParentHandleFirst) {
  const uint32_t count_before = RovaAPI_GetObjectsCount();
  const InstanceHandle holder = RovaAPI_NewObject("Test.Holder");
  ASSERT_NE(holder, 0u);
  const InstanceHandle item = RovaAPI_GetFieldValue(holder, "item");
  EXPECT_EQ(item, holder + 1);
  EXPECT_EQ(RovaAPI_GetObjectsCount(), count_before + 2);
  EXPECT_EQ(RefCount(holder), 0);
  EXPECT_EQ(RefCount(item), 1);
  EXPECT_EQ(RovaAPI_GetRovaInstanceType(holder), 1u);
  EXPECT_STREQ(RovaAPI_GetInstanceMetaName(holder), "Test.Holder");
}

TEST_F(ObjectInstanceTest, RefusedNamesDrawNoHandle) {
  const InstanceHandle before = RovaAPI_NewObject("Test.Item");
  for (const char* name : {"Test.Missing", "Test.Color", "", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(RovaAPI_NewObject(name), 0u) << (name ? name : "null");
  }
  EXPECT_EQ(RovaAPI_NewObject("Test.Item"), before + 1);
}

TEST_F(ObjectInstanceTest, NamesAreAlsoLookedUpInTheBuiltInNamespace) {
  testing::AddStructType("RovaRT.Meta", RovaType::STRUCT, {{"x", RovaFieldType::INT}});
  const InstanceHandle object = RovaAPI_NewObject("Meta");
  ASSERT_NE(object, 0u);
  EXPECT_STREQ(RovaAPI_GetInstanceMetaName(object), "RovaRT.Meta");
}

TEST_F(ObjectInstanceTest, DefaultsOfANewObject) {
  const InstanceHandle sample = RovaAPI_NewObject("Test.Sample");
  // INT and ENUM zeros are held as the mask, which the fixture makes
  // non-zero, so zero bytes would read back as another value.
  for (const char* name : {"i", "l", "f", "d", "b", "s", "e", "mesh", "fixed"}) {
    EXPECT_EQ(RovaAPI_GetFieldValue(sample, name), 0u) << name;
  }
  EXPECT_NE(RovaAPI_GetFieldValue(sample, "item"), 0u);
}

TEST_F(ObjectInstanceTest, ReleasingTheLastReferenceDestroysTheTree) {
  const InstanceHandle holder = RovaAPI_NewObject("Test.Holder");
  const InstanceHandle item = RovaAPI_GetFieldValue(holder, "item");
  RovaAPI_RetainObject(holder);
  RovaAPI_ReleaseObject(holder);
  EXPECT_EQ(GetRuntime().FindInstance(holder), nullptr);
  EXPECT_EQ(GetRuntime().FindInstance(item), nullptr);
  EXPECT_EQ(RovaAPI_GetObjectsCount(), 0u);
}

TEST_F(ObjectInstanceTest, FieldWordsInAndOut) {
  const InstanceHandle sample = RovaAPI_NewObject("Test.Sample");
  const struct {
    const char* field;
    RovaValueSlot in;
    RovaValueSlot out;
  } cases[] = {
      {"i", 0xFFFFFFFFu, 0xFFFFFFFFu},                // -1, upper half zero
      {"i", 0xFFFFFFFF00000007ull, 7},                 // upper half ignored
      {"e", 2, 2},
      {"l", 0xFFFFFFFFFFFFFFFEull, 0xFFFFFFFFFFFFFFFEull},
      {"f", 0xFFFFFFFF00000000ull | PackFloatSlot(1.5f), PackFloatSlot(1.5f)},
      {"d", PackDoubleSlot(-0.25), PackDoubleSlot(-0.25)},
      {"b", 4294967296ull, 0},                         // low half 0
      {"b", 2, 1},
      {"mesh", 5, 0},                                  // never written
      {"fixed", 5, 0},
      {"missing", 5, 0},
  };
  for (const auto& c : cases) {
    RovaAPI_SetFieldValue(sample, c.field, c.in);
    EXPECT_EQ(RovaAPI_GetFieldValue(sample, c.field), c.out) << c.field;
  }
}

TEST_F(ObjectInstanceTest, StringFieldsOwnACopy) {
  const InstanceHandle sample = RovaAPI_NewObject("Test.Sample");
  char text[] = "hello";
  RovaAPI_SetFieldValue(sample, "s", TextToSlot(text));
  std::strcpy(text, "xxxxx");
  EXPECT_STREQ(SlotToText(RovaAPI_GetFieldValue(sample, "s")), "hello");
  RovaAPI_SetFieldValue(sample, "s", 0);
  EXPECT_EQ(RovaAPI_GetFieldValue(sample, "s"), 0u);
}

TEST_F(ObjectInstanceTest, FieldTypesAndPresence) {
  const InstanceHandle sample = RovaAPI_NewObject("Test.Sample");
  EXPECT_EQ(RovaAPI_GetFieldType(sample, "e"), 6u);
  EXPECT_EQ(RovaAPI_GetFieldType(sample, "item"), 4096u);
  EXPECT_EQ(RovaAPI_GetFieldType(sample, "fixed"), 153u);
  EXPECT_EQ(RovaAPI_GetFieldType(sample, "missing"), 0u);
  EXPECT_TRUE(RovaAPI_HasField(sample, "mesh"));
  EXPECT_FALSE(RovaAPI_HasField(sample, "Mesh"));
  EXPECT_FALSE(RovaAPI_HasField(sample, nullptr));
  EXPECT_EQ(RovaAPI_GetFieldValue(sample, nullptr), 0u);
  // Unknown handles answer as the table says and change nothing.
  EXPECT_EQ(RovaAPI_GetFieldType(0, "i"), 0u);
  EXPECT_FALSE(RovaAPI_HasField(sample + 1000, "i"));
  EXPECT_EQ(RovaAPI_GetFieldValue(0, "i"), 0u);
  RovaAPI_SetFieldValue(0, "i", 1);
  RovaAPI_SetFieldValue(sample, nullptr, 1);
  EXPECT_TRUE(CapturedLog().empty());
}

TEST_F(ObjectInstanceTest, ConfigObjectsAreWrittenOnlyInEditorMode) {
  const InstanceHandle settings = RovaAPI_NewObject("Config.Settings");
  RovaAPI_SetFieldValue(settings, "level", 3);
  EXPECT_EQ(RovaAPI_GetFieldValue(settings, "level"), 0u);
  ASSERT_EQ(CapturedLog().size(), 1u);
  EXPECT_EQ(CapturedLog()[0].first, 2);
  EXPECT_EQ(CapturedLog()[0].second,
            "the config type <Config.Settings> is read-only and can only be modified in editor "
            "mode");

  SetEditorMode(true);
  CapturedLog().clear();
  RovaAPI_SetFieldValue(settings, "level", 3);
  EXPECT_EQ(RovaAPI_GetFieldValue(settings, "level"), 3u);
  EXPECT_TRUE(CapturedLog().empty());
}

TEST_F(ObjectInstanceTest, SettingTheChildAlreadyHeldKeepsIt) {
  const InstanceHandle holder = RovaAPI_NewObject("Test.Holder");
  const InstanceHandle item = RovaAPI_GetFieldValue(holder, "item");
  RovaAPI_SetFieldValue(holder, "item", item);
  EXPECT_EQ(RefCount(item), 1);
  EXPECT_EQ(RovaAPI_GetFieldValue(holder, "item"), item);
}

TEST_F(ObjectInstanceTest, ReplacingAChildReleasesTheOldOne) {
  const InstanceHandle holder = RovaAPI_NewObject("Test.Holder");
  const InstanceHandle old_item = RovaAPI_GetFieldValue(holder, "item");
  const InstanceHandle new_item = RovaAPI_NewObject("Test.Item");
  RovaAPI_SetFieldValue(holder, "item", new_item);
  EXPECT_EQ(GetRuntime().FindInstance(old_item), nullptr);
  EXPECT_EQ(RefCount(new_item), 1);
  RovaAPI_SetFieldValue(holder, "item", 0);
  EXPECT_EQ(GetRuntime().FindInstance(new_item), nullptr);
  EXPECT_EQ(RovaAPI_GetFieldValue(holder, "item"), 0u);
}

TEST_F(ObjectInstanceTest, ChildrenOfAnotherTypeAreRefused) {
  const InstanceHandle holder = RovaAPI_NewObject("Test.Holder");
  const InstanceHandle item = RovaAPI_GetFieldValue(holder, "item");
  const InstanceHandle other_holder = RovaAPI_NewObject("Test.Holder");
  const InstanceHandle sample = RovaAPI_NewObject("Test.Sample");
  for (InstanceHandle refused : {holder, other_holder, sample, sample + 1000}) {
    RovaAPI_SetFieldValue(holder, "item", refused);
    EXPECT_EQ(RovaAPI_GetFieldValue(holder, "item"), item) << refused;
  }
  EXPECT_EQ(RefCount(item), 1);
  EXPECT_EQ(RefCount(holder), 0);
}

TEST_F(ObjectInstanceTest, ARefusedCycleLeavesSerialisationFinite) {
  // Test.Item holds no reference, so a cycle would need Holder.item to lead
  // back to the holder: refused, and the writers end.
  const InstanceHandle holder = RovaAPI_NewObject("Test.Holder");
  RovaAPI_SetFieldValue(holder, "item", holder);
  EXPECT_NE(RovaAPI_GetFieldValue(holder, "item"), holder);
  EXPECT_NE(RovaAPI_SerializeToJson(holder), nullptr);
  const RovaBuffer bytes = RovaAPI_SerializeToProtobuf(holder);
  EXPECT_NE(bytes.data, nullptr);
  EXPECT_EQ(bytes.length, 0);
}

}  // namespace
}  // namespace rova
