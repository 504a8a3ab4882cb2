/*
 * Drives object instances through the RovaAPI_ functions and checks how they are created, read,
 * written, owned and destroyed. A new object starts with a reference count of 0 while a child
 * stored in a field is held with a count of 1, so tests free a tree by retaining its root and then
 * releasing it. Handles come from a running counter, which lets a test tell from the next number
 * whether a call drew one. A refused write leaves the field's old value in place.
 */
#include "instances/object_instance.h"

#include <sys/resource.h>

#include <cstdlib>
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

class ObjectInstanceTest : public InstanceTest {};

// The parent takes its number before its children, so the item made for the field is holder + 1.
// Nothing refers to the holder yet, hence its 0; the field accounts for the item's single
// reference.
TEST_F(ObjectInstanceTest, NewObjectDrawsTheParentHandleFirst) {
  const InstanceHandle holder = RovaAPI_NewObject("Test.Holder");
  ASSERT_NE(holder, 0u);
  const InstanceHandle item = RovaAPI_GetFieldValue(holder, "item");
  EXPECT_EQ(item, holder + 1);
  EXPECT_EQ(LiveCount(), 2u);
  EXPECT_EQ(RefCount(holder), 0);
  EXPECT_EQ(RefCount(item), 1);
  EXPECT_EQ(RovaAPI_GetRovaInstanceType(holder), 1u);
  EXPECT_STREQ(RovaAPI_GetInstanceMetaName(holder), "Test.Holder");
}

// Two successful calls bracket the refused ones: the second handle being before + 1 proves that
// none of the four calls in between advanced the counter.
TEST_F(ObjectInstanceTest, RefusedNamesDrawNoHandle) {
  const InstanceHandle before = RovaAPI_NewObject("Test.Item");
  for (const char* name : {"Test.Missing", "Test.Color", "", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(RovaAPI_NewObject(name), 0u) << (name ? name : "null");
  }
  EXPECT_EQ(RovaAPI_NewObject("Test.Item"), before + 1);
}

TEST_F(ObjectInstanceTest, NamesAreAlsoLookedUpInTheBuiltInNamespace) {
  const InstanceHandle object = RovaAPI_NewObject("RovaFieldMeta");
  ASSERT_NE(object, 0u);
  EXPECT_STREQ(RovaAPI_GetInstanceMetaName(object), "RovaRT.RovaFieldMeta");
}

// Unlike a refused name, an object whose data block cannot be allocated still uses up a handle. If
// before is 10, the huge object spends 11 and the next Test.Item gets 12, while LiveCount stays at
// 1 because the failed object is not left registered.
TEST_F(ObjectInstanceTest, ADataBlockThatCannotBeHadIsNoObject) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more than the limit";
#else
  // In a child process whose address space is too small for Test.Huge.
  const auto refuse_huge_object = [this] {
    // Both limits go down to 2 GiB (1 << 31 bytes). An unprivileged process cannot raise the hard
    // one again, so this must stay in the child that EXPECT_EXIT starts.
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = 1ull << 31;
    setrlimit(RLIMIT_AS, &limit);
    const InstanceHandle before = RovaAPI_NewObject("Test.Item");
    const bool refused = RovaAPI_NewObject("Test.Huge") == 0;
    const bool nothing_left = LiveCount() == 1;
    // Test failures recorded in the child would not reach the parent, so the three results are
    // folded into the exit code. nothing_left has to be taken before this last creation adds a
    // second live object.
    std::exit(refused && nothing_left && RovaAPI_NewObject("Test.Item") == before + 2 ? 0 : 1);
  };
  EXPECT_EXIT(refuse_huge_object(), ::testing::ExitedWithCode(0), "");
#endif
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

// The count goes from 0 to 1 and back, and the drop to 0 destroys the holder. Its field then gives
// up the item's only reference, so both handles stop resolving.
TEST_F(ObjectInstanceTest, ReleasingTheLastReferenceDestroysTheTree) {
  const InstanceHandle holder = RovaAPI_NewObject("Test.Holder");
  const InstanceHandle item = RovaAPI_GetFieldValue(holder, "item");
  RovaAPI_RetainObject(holder);
  RovaAPI_ReleaseObject(holder);
  EXPECT_EQ(GetRuntime().FindInstance(holder), nullptr);
  EXPECT_EQ(GetRuntime().FindInstance(item), nullptr);
  EXPECT_EQ(LiveCount(), 0u);
}

// Each row writes a raw 64-bit slot and reads the field back, showing how much of the slot a type
// uses. The i and f fields take the low half and return it with a zero upper half; l and d use the
// whole slot.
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
  // The rows write to one sample in turn, so the second i row replaces the -1 left by the first.
  // For b, 4294967296 is 2 to the power 32, whose low half is 0, so it reads as 0; 2 is non-zero
  // and is normalised to 1.
  for (const auto& c : cases) {
    RovaAPI_SetFieldValue(sample, c.field, c.in);
    EXPECT_EQ(RovaAPI_GetFieldValue(sample, c.field), c.out) << c.field;
  }
}

TEST_F(ObjectInstanceTest, StringFieldsOwnACopy) {
  const InstanceHandle sample = RovaAPI_NewObject("Test.Sample");
  char text[] = "hello";
  RovaAPI_SetFieldValue(sample, "s", TextToSlot(text));
  // Changing the caller's buffer after the write proves the field kept no pointer to it. Five
  // characters and the terminator fit the six-byte array.
  std::strcpy(text, "xxxxx");
  EXPECT_STREQ(SlotToText(RovaAPI_GetFieldValue(sample, "s")), "hello");
  // The field's own text handed back in: copied before the old one is freed.
  RovaAPI_SetFieldValue(sample, "s", RovaAPI_GetFieldValue(sample, "s"));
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
  // Presence follows the declaration, not writability: mesh ignores writes yet counts as present.
  // Names are matched by case, so Mesh is not found.
  EXPECT_TRUE(RovaAPI_HasField(sample, "mesh"));
  EXPECT_FALSE(RovaAPI_HasField(sample, "Mesh"));
  EXPECT_FALSE(RovaAPI_HasField(sample, nullptr));
  EXPECT_EQ(RovaAPI_GetFieldValue(sample, nullptr), 0u);
  // Unknown handles and handles of other kinds answer as the table says and
  // change nothing.
  const InstanceHandle array = RovaAPI_NewArray(1, "");
  EXPECT_EQ(RovaAPI_GetFieldType(array, "i"), 0u);
  EXPECT_FALSE(RovaAPI_HasField(array, "i"));
  EXPECT_EQ(RovaAPI_GetFieldValue(array, "i"), 0u);
  // A field write aimed at an array is dropped whole: neither its element count nor its version
  // moves.
  RovaAPI_SetFieldValue(array, "i", 1);
  EXPECT_EQ(RovaAPI_GetArrayCount(array), 0);
  EXPECT_EQ(RovaAPI_GetInstanceVersion(array), 0u);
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
  // The refusal logged above has to be cleared, or the final emptiness check would see it and say
  // nothing about the second write.
  CapturedLog().clear();
  RovaAPI_SetFieldValue(settings, "level", 3);
  EXPECT_EQ(RovaAPI_GetFieldValue(settings, "level"), 3u);
  EXPECT_TRUE(CapturedLog().empty());
}

// The field already owns the item's only reference. Letting go of the old value before taking the
// new one would drop the count from 1 to 0 and destroy the very child being stored.
TEST_F(ObjectInstanceTest, SettingTheChildAlreadyHeldKeepsIt) {
  const InstanceHandle holder = RovaAPI_NewObject("Test.Holder");
  const InstanceHandle item = RovaAPI_GetFieldValue(holder, "item");
  RovaAPI_SetFieldValue(holder, "item", item);
  EXPECT_EQ(RefCount(item), 1);
  EXPECT_EQ(RovaAPI_GetFieldValue(holder, "item"), item);
}

// Storing new_item lifts its count from 0 to 1 and takes the old item from 1 to 0, which destroys
// it. Writing 0 then does the same to new_item and leaves the field empty.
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
  // The refused values are the holder itself, another object of its type, an object of a third
  // type and a handle not yet drawn. The counts below show that the holder is not retained by the
  // failed attempt.
  for (InstanceHandle refused : {holder, other_holder, sample, sample + 1000}) {
    RovaAPI_SetFieldValue(holder, "item", refused);
    EXPECT_EQ(RovaAPI_GetFieldValue(holder, "item"), item) << refused;
  }
  EXPECT_EQ(RefCount(item), 1);
  EXPECT_EQ(RefCount(holder), 0);
}

TEST_F(ObjectInstanceTest, ContainerFieldsGetTheirChildrenInFieldOrder) {
  const InstanceHandle pen = RovaAPI_NewObject("Test.Pen");
  const InstanceHandle keeper = RovaAPI_GetFieldValue(pen, "keeper");
  const InstanceHandle sizes = RovaAPI_GetFieldValue(pen, "sizes");
  const InstanceHandle animals = RovaAPI_GetFieldValue(pen, "animals");
  const InstanceHandle residents = RovaAPI_GetFieldValue(pen, "residents");
  // The pen is numbered first, then one child for each object or container field. The scalar
  // fields number, label and kind draw no handle, so five instances are live.
  EXPECT_EQ(keeper, pen + 1);
  EXPECT_EQ(sizes, pen + 2);
  EXPECT_EQ(animals, pen + 3);
  EXPECT_EQ(residents, pen + 4);
  EXPECT_EQ(LiveCount(), 5u);
  for (InstanceHandle child : {keeper, sizes, animals, residents}) EXPECT_EQ(RefCount(child), 1);
  EXPECT_STREQ(RovaAPI_GetInstanceMetaName(sizes), "int[]");
  EXPECT_STREQ(RovaAPI_GetInstanceMetaName(animals), "<string, Test.Item>");
  EXPECT_STREQ(RovaAPI_GetInstanceMetaName(residents), "Test.Item[]");
  EXPECT_EQ(RovaAPI_GetFieldValue(pen, "number"), 0u);
  EXPECT_EQ(RovaAPI_GetFieldValue(pen, "label"), 0u);
  EXPECT_EQ(RovaAPI_GetFieldValue(pen, "kind"), 0u);

  RovaAPI_RetainObject(pen);
  RovaAPI_ReleaseObject(pen);
  EXPECT_EQ(LiveCount(), 0u);
}

TEST_F(ObjectInstanceTest, ContainerFieldsTakeOnlyContainersOfTheDeclaredTypes) {
  const InstanceHandle pen = RovaAPI_NewObject("Test.Pen");
  const InstanceHandle sizes = RovaAPI_GetFieldValue(pen, "sizes");
  const InstanceHandle animals = RovaAPI_GetFieldValue(pen, "animals");
  const InstanceHandle residents = RovaAPI_GetFieldValue(pen, "residents");
  const uint32_t string_type = 7, int_type = 1, object_type = 4096;
  // The rows include near misses, such as a map with the right value type but int keys, or the
  // right keys but Test.Pen values, as well as instances of another kind altogether.
  const struct {
    const char* field;
    InstanceHandle refused;
  } refused[] = {
      {"sizes", RovaAPI_NewArray(string_type, "")},
      {"sizes", animals},
      {"sizes", pen},
      {"residents", RovaAPI_NewArray(object_type, "Test.Holder")},
      {"residents", RovaAPI_NewArray(object_type, "Missing")},
      {"animals", RovaAPI_NewMap(int_type, object_type, "", "Test.Item")},
      {"animals", RovaAPI_NewMap(string_type, object_type, "", "Test.Pen")},
      {"animals", sizes},
      {"keeper", residents},
  };
  for (const auto& c : refused) {
    const InstanceHandle before = RovaAPI_GetFieldValue(pen, c.field);
    RovaAPI_SetFieldValue(pen, c.field, c.refused);
    EXPECT_EQ(RovaAPI_GetFieldValue(pen, c.field), before) << c.field << " " << c.refused;
  }

  // Containers of the declared types are taken, whatever names the scalar
  // element types were made with.
  const InstanceHandle other_sizes = RovaAPI_NewArray(int_type, "ignored");
  const InstanceHandle other_animals = RovaAPI_NewMap(string_type, object_type, "", "Test.Item");
  const InstanceHandle other_residents = RovaAPI_NewArray(object_type, "Test.Item");
  RovaAPI_SetFieldValue(pen, "sizes", other_sizes);
  RovaAPI_SetFieldValue(pen, "animals", other_animals);
  RovaAPI_SetFieldValue(pen, "residents", other_residents);
  EXPECT_EQ(RovaAPI_GetFieldValue(pen, "sizes"), other_sizes);
  EXPECT_EQ(RovaAPI_GetFieldValue(pen, "animals"), other_animals);
  EXPECT_EQ(RovaAPI_GetFieldValue(pen, "residents"), other_residents);
  EXPECT_FALSE(IsLive(sizes));
  EXPECT_FALSE(IsLive(animals));
  EXPECT_FALSE(IsLive(residents));
}

TEST_F(ObjectInstanceTest, CyclesAreRefusedAndSerialisationEnds) {
  // Each attempt would make the pen reachable from itself.
  const InstanceHandle pen = RovaAPI_NewObject("Test.Pen");
  const uint32_t object_type = 4096, string_type = 7;
  const InstanceHandle pens = RovaAPI_NewArray(object_type, "Test.Pen");
  RovaAPI_ResizeArray(pens, 1);
  RovaAPI_SetArrayItemValue(pens, 0, pen);
  const InstanceHandle pens_by_name = RovaAPI_NewMap(string_type, object_type, "", "Test.Pen");
  RovaAPI_SetMapItemValue(pens_by_name, TextToSlot("self"), pen);
  // The host's references keep both containers alive whatever the writes below do. The pen in turn
  // is held twice, once by each container.
  RovaAPI_RetainObject(pens);
  RovaAPI_RetainObject(pens_by_name);
  // The residents field is declared as Test.Item[] and animals as a map to Test.Item, so
  // containers of Test.Pen do not match. Accepting one would close a loop from the pen through the
  // container back to the pen.
  RovaAPI_SetFieldValue(pen, "keeper", pen);
  RovaAPI_SetFieldValue(pen, "residents", pens);
  RovaAPI_SetFieldValue(pen, "animals", pens_by_name);
  EXPECT_NE(RovaAPI_GetFieldValue(pen, "keeper"), pen);
  EXPECT_NE(RovaAPI_GetFieldValue(pen, "residents"), pens);
  EXPECT_NE(RovaAPI_GetFieldValue(pen, "animals"), pens_by_name);

  ASSERT_NE(RovaAPI_SerializeToJson(pens), nullptr);
  EXPECT_NE(RovaAPI_SerializeToProtobuf(pens_by_name).data, nullptr);
  EXPECT_NE(RovaAPI_SerializeToProtobuf(pen).data, nullptr);
  // Releasing the host's references frees the whole tree.
  RovaAPI_ReleaseObject(pens);
  // The first release took the pen from two references to one. This one drops the last, so the pen
  // goes together with its own children.
  RovaAPI_ReleaseObject(pens_by_name);
  EXPECT_EQ(LiveCount(), 0u);
}

}  // namespace
}  // namespace rova

namespace rova {
namespace {

// Members in field order are taken as they come; out of order or repeated,
// each field takes the first member of its name, as a lookup by name does.
TEST_F(ObjectInstanceTest, JsonFieldsTakeTheFirstMemberOfTheirName) {
  // Unknown members are skipped wherever they stand. In the row starting with e, id 7 and e are
  // met first, so the later 8 and f are ignored; a reader that let the last member win would
  // return those.
  const struct {
    const char* json;
    int32_t id;
    const char* name;  // null: no text
  } cases[] = {
      {R"({"id": 1, "name": "a"})", 1, "a"},
      {R"({"name": "a", "id": 2})", 2, "a"},
      {R"({"id": 3, "id": 4, "name": "b"})", 3, "b"},
      {R"({"id": 5, "name": "c", "id": 6, "name": "d"})", 5, "c"},
      {R"({"name": "e", "id": 7, "id": 8, "name": "f"})", 7, "e"},
      {R"({"other": 0, "id": 9})", 9, nullptr},
      {R"({"id": 10, "other": 0, "name": "g"})", 10, "g"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const InstanceHandle item = RovaAPI_DeserializeObjectFromJson(c.json, "Test.Item");
    ASSERT_NE(item, 0u);
    EXPECT_EQ(SlotToInt32(RovaAPI_GetFieldValue(item, "id")), c.id);
    const char* name = SlotToText(RovaAPI_GetFieldValue(item, "name"));
    if (c.name == nullptr) {
      EXPECT_EQ(name, nullptr);
    } else {
      ASSERT_NE(name, nullptr);
      EXPECT_STREQ(name, c.name);
    }
    RovaAPI_RetainObject(item);
    RovaAPI_ReleaseObject(item);
  }
}

}  // namespace
}  // namespace rova
