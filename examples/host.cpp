// A small host that walks the typical run of the library through its C
// interface only, printing what it sees.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "rovart/rova_api.h"

namespace {

// Prints the text at once and keeps no pointer to it, since the library lends it only for the
// length of the call. The range check comes before the table lookup, so level 7 or -1 prints as
// "other" instead of indexing past kLevels.
void PrintLogLine(int32_t level, const char* text) {
  static const char* const kLevels[] = {"verbose", "info", "warning", "error"};
  const char* name = level >= 0 && level <= 3 ? kLevels[level] : "other";
  std::printf("[log %s] %s\n", name, text);
}

void ShowLogging() {
  std::printf("== logging and editor mode\n");
  RovaAPI_Redirect(PrintLogLine);  // silent: editor mode is still off
  RovaAPI_SetEditorMode(1);        // acknowledged at level 0
  RovaAPI_Redirect(PrintLogLine);  // now acknowledged too
}

// Takes each sample out as a raw 64-bit slot and hands the same bits straight back under the same
// kind, so the hex dump and the library's own reading of it stand on one line.
void ShowTestHooks() {
  std::printf("== test hooks\n");
  for (int32_t kind = 1; kind <= 7; ++kind) {
    const RovaValueSlot slot = RovaAPI_TestGetValue(kind);
    std::printf("sample %d = 0x%016" PRIx64 ", printed by the library as: ", kind, slot);
    // The library prints through std::cout. Flushing the C stream first keeps the label ahead of
    // the value even if the two streams buffer separately.
    std::fflush(stdout);
    RovaAPI_TestSetValue(kind, slot);
  }
}

void ShowLifetime() {
  std::printf("== lifetime\n");
  std::printf("live instances: %u\n", RovaAPI_GetObjectsCount());
  RovaAPI_ReleaseObject(12345);  // an unknown handle: no effect
  std::printf("type of an unknown handle: %u\n", RovaAPI_GetRovaInstanceType(12345));
}

// Used three times: loaded on its own, loaded again after the Clear, and given to the C#
// generator. BuildInventory relies on these exact type and field names, because an unknown field
// name writes nothing.
const char kShopSchema[] =
    "# A small shop.\n"
    "enum Shop.Rarity { COMMON, RARE = 5, }\n"
    "struct Shop.Item {\n"
    "  string name;\n"
    "  int price;\n"
    "  Shop.Rarity rarity;\n"
    "}\n"
    "struct Shop.Inventory {\n"
    "  string owner;\n"
    "  double gold;\n"
    "  Shop.Item[] items;\n"
    "  <string, int> stock;\n"
    "}\n";

// Runs the failing loads and a link first, then clears and repeats with the good schema alone. The
// last link must succeed, because ShowInstances and ShowMetaData work on what it leaves behind.
void ShowSchemas() {
  std::printf("== schemas\n");
  std::printf("load shop.rova: %d\n", RovaAPI_Load("shop.rova", kShopSchema));
  // Stops at the first error, logged with path, line and column.
  std::printf("load broken.rova: %d\n",
              RovaAPI_Load("broken.rova", "struct Broken {\n  int ;\n}\n"));
  std::printf("load cyclic.rova: %d\n",
              RovaAPI_Load("cyclic.rova", "struct Loop { Loop next; Missing m; }\n"));
  // The link reports every problem it finds, then fails.
  std::printf("link: %d\n", RovaAPI_Link());
  // Errors and sources stay recorded until a Clear, so without this the second link would meet the
  // cyclic schema and the old errors again.
  RovaAPI_Clear();
  std::printf("load shop.rova again: %d\n", RovaAPI_Load("shop.rova", kShopSchema));
  std::printf("link: %d\n", RovaAPI_Link());
}

// Packs the address and not the characters, so the text must stay alive for the call that takes
// the slot.
RovaValueSlot Text(const char* text) { return reinterpret_cast<uintptr_t>(text); }

// Returns the inventory with one reference held. The caller has to release it once, as
// ShowInstances does at its end.
InstanceHandle BuildInventory() {
  const InstanceHandle inventory = RovaAPI_NewObject("Shop.Inventory");
  // A new instance starts at count 0. Taking the reference here makes it 1, so the single release
  // later brings it back to 0 and destroys it.
  RovaAPI_RetainObject(inventory);
  RovaAPI_SetFieldValue(inventory, "owner", Text("Ada"));
  double gold = 12.5;
  RovaValueSlot gold_slot;
  // A DOUBLE slot carries the bit pattern, so the bytes are copied: 12.5 becomes
  // 0x4029000000000000. A plain cast would convert the number and store the integer 12.
  std::memcpy(&gold_slot, &gold, sizeof(gold));
  RovaAPI_SetFieldValue(inventory, "gold", gold_slot);

  const InstanceHandle items = RovaAPI_GetFieldValue(inventory, "items");
  // Has to come before the writes below, because an index outside the array writes nothing. The
  // array's handle is not retained here; the inventory holds the array.
  RovaAPI_ResizeArray(items, 2);
  const char* const names[] = {"sword", "shield"};
  for (int32_t i = 0; i < 2; ++i) {
    const InstanceHandle item = RovaAPI_NewObject("Shop.Item");
    RovaAPI_SetFieldValue(item, "name", Text(names[i]));
    RovaAPI_SetFieldValue(item, "price", static_cast<uint32_t>(100 * (i + 1)));
    // 5 is RARE in the schema, so the sword is rare, while the shield gets 0. The prices above
    // come out as 100 and 200.
    RovaAPI_SetFieldValue(item, "rarity", static_cast<uint32_t>(i == 0 ? 5 : 0));
    RovaAPI_SetArrayItemValue(items, i, item);  // the array holds the item now
  }
  const InstanceHandle stock = RovaAPI_GetFieldValue(inventory, "stock");
  RovaAPI_SetMapItemValue(stock, Text("sword"), 3);
  // An INT slot keeps its upper 32 bits zero. Going through uint32_t gives 0x00000000FFFFFFFF,
  // where -1 converted directly would set all 64 bits.
  RovaAPI_SetMapItemValue(stock, Text("arrow"), static_cast<uint32_t>(-1));
  return inventory;
}

void ShowInstances() {
  std::printf("== instances\n");
  const InstanceHandle inventory = BuildInventory();
  std::printf("meta name: %s, live instances: %u\n", RovaAPI_GetInstanceMetaName(inventory),
              RovaAPI_GetObjectsCount());
  std::printf("overview:\n%s", RovaAPI_GetObjectsCountOverview());

  const InstanceHandle stock = RovaAPI_GetFieldValue(inventory, "stock");
  const InstanceHandle iter = RovaAPI_GetMapIter(stock);
  // The iterator also starts at count 0, so this retain is paired with the release after the loop.
  // While it lives, it keeps its map alive.
  RovaAPI_RetainObject(iter);
  for (; !RovaAPI_IsMapIterEnd(iter); RovaAPI_MoveMapIterNext(iter)) {
    const char* key = reinterpret_cast<const char*>(RovaAPI_GetMapIterKey(iter));
    // The cast takes the low 32 bits as signed, so the slot 0xFFFFFFFF stored for "arrow" prints
    // as -1.
    std::printf("stock %s = %d\n", key, static_cast<int32_t>(RovaAPI_GetMapIterValue(iter)));
  }
  RovaAPI_ReleaseObject(iter);

  std::printf("json:\n%s\n", RovaAPI_SerializeToJson(inventory));
  const RovaBuffer bytes = RovaAPI_SerializeToProtobuf(inventory);
  std::printf("protobuf: %d bytes:", bytes.length);
  for (int32_t i = 0; i < bytes.length; ++i) std::printf(" %02X", bytes.data[i]);
  std::printf("\n");

  // The bytes belong to the library and last until the next SerializeToProtobuf on this thread, so
  // they are read back before anything else is serialised.
  const InstanceHandle copy =
      RovaAPI_DeserializeObjectFromProtobuf(bytes.data, bytes.length, "Shop.Inventory");
  RovaAPI_RetainObject(copy);
  std::printf("read back from protobuf, owner: %s\n",
              reinterpret_cast<const char*>(RovaAPI_GetFieldValue(copy, "owner")));
  RovaAPI_ReleaseObject(copy);
  // Parse errors are logged and nothing is created.
  std::printf("bad json gives handle %" PRIu64 "\n",
              RovaAPI_DeserializeObjectFromJson("{ nope", "Shop.Inventory"));

  // Drops the one reference taken in BuildInventory.
  RovaAPI_ReleaseObject(inventory);  // the whole tree goes down with it
  std::printf("live instances after release: %u\n", RovaAPI_GetObjectsCount());
}

// Walks the metadata with the same calls as ordinary data: the root's "metas" map goes from type
// name to type object, and each type leads through "rova_meta" to its "fields" array. It needs a
// successful link, since the root handle is 0 before one.
void ShowMetaData() {
  std::printf("== metadata object\n");
  const InstanceHandle root = RovaAPI_GetMetaDataObject();
  const InstanceHandle metas = RovaAPI_GetFieldValue(root, "metas");
  const InstanceHandle iter = RovaAPI_GetMapIter(metas);
  RovaAPI_RetainObject(iter);
  for (; !RovaAPI_IsMapIterEnd(iter); RovaAPI_MoveMapIterNext(iter)) {
    const char* name = reinterpret_cast<const char*>(RovaAPI_GetMapIterKey(iter));
    const InstanceHandle type = RovaAPI_GetMapIterValue(iter);
    std::printf("%s (id %u)", name, static_cast<uint32_t>(RovaAPI_GetFieldValue(type, "id")));
    const InstanceHandle rova_meta = RovaAPI_GetFieldValue(type, "rova_meta");
    const InstanceHandle fields = RovaAPI_GetFieldValue(rova_meta, "fields");
    // If a type had no rova_meta, its handle would be 0, the fields handle would then read as 0
    // and the count as 0, so just the name and id would be printed.
    for (int32_t i = 0; i < RovaAPI_GetArrayCount(fields); ++i) {
      const InstanceHandle field = RovaAPI_GetArrayItemValue(fields, i);
      // The first field is led in by a colon and later ones by a comma, so fields a and b print as
      // ": a, b".
      std::printf("%s %s", i == 0 ? ":" : ",",
                  reinterpret_cast<const char*>(RovaAPI_GetFieldValue(field, "name")));
    }
    std::printf("\n");
  }
  RovaAPI_ReleaseObject(iter);
  std::printf("overview:\n%s", RovaAPI_GetObjectsCountOverview());
}

void ShowCSharp() {
  std::printf("== generated C#\n");
  const RovaBuffer source = RovaAPI_GenerateCSharpCode("shop.rova", kShopSchema);
  // The length bounds the write. When nothing could be generated the buffer is all zero, and
  // nothing is written.
  std::fwrite(source.data, 1, static_cast<size_t>(source.length), stdout);
}

}  // namespace

// The order matters: the callback is set first so that later log lines reach PrintLogLine, and
// ShowSchemas must link before instances and metadata can be shown.
int main() {
  ShowLogging();
  ShowTestHooks();
  ShowLifetime();
  ShowSchemas();
  ShowInstances();
  ShowMetaData();
  ShowCSharp();
  RovaAPI_Clear();
  return 0;
}
