// The input as a program of exported calls on the rich schema: creating,
// retaining and releasing instances, field, item and key access with
// arbitrary value words and handles, container edits, iterators, both
// serialised forms and back, and clearing and linking again. One thread, so
// every program keeps the host's rules; STRING words always point at text
// this program owns, and every text the library hands out is read at once.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "fuzz_support.h"
#include "rovart/rova_api.h"

namespace {

using rova_fuzz::CountOf;

constexpr uint32_t kString = 7;
constexpr size_t kMaxCalls = 256;

bool HoldsHandle(uint32_t type) { return type == 256 || type == 257 || type == 4096; }

class CallInterpreter {
 public:
  explicit CallInterpreter(FuzzedDataProvider& input) : input_(input) {}

  void Run() {
    for (size_t call = 0; call < kMaxCalls && input_.remaining_bytes() > 0; ++call) RunOneCall();
  }

 private:
  // --- Arguments ---
  InstanceHandle PickHandle() {
    if (handles_.empty() || input_.ConsumeIntegralInRange<int>(0, 15) == 0) {
      return input_.ConsumeIntegral<uint64_t>() % 1024;
    }
    return handles_[input_.ConsumeIntegralInRange<size_t>(0, handles_.size() - 1)];
  }

  void Keep(InstanceHandle handle) {
    if (handle != 0) handles_.push_back(handle);
  }

  const char* PickText() {
    if (input_.ConsumeBool()) return nullptr;
    texts_.push_back(input_.ConsumeRandomLengthString(24));
    return texts_.back().c_str();
  }

  // A word fit for a place of `type`: a pointer to owned text (or null) for
  // STRING, any number or known handle for everything else.
  RovaValueSlot PickWord(uint32_t type) {
    if (type == kString) return reinterpret_cast<uintptr_t>(PickText());
    switch (input_.ConsumeIntegralInRange<int>(0, 3)) {
      case 0: return PickHandle();
      case 1: return input_.ConsumeIntegralInRange<int64_t>(-3, 3);
      default: return input_.ConsumeIntegral<uint64_t>();
    }
  }

  int32_t PickIndex() {
    if (input_.ConsumeIntegralInRange<int>(0, 7) == 0) return input_.ConsumeIntegral<int32_t>();
    return input_.ConsumeIntegralInRange<int32_t>(-2, 12);
  }

  const char* PickTypeName() {
    return rova_fuzz::kTypeNames[input_.ConsumeIntegralInRange<size_t>(
        0, CountOf(rova_fuzz::kTypeNames) - 1)];
  }

  const char* PickFieldName() {
    if (input_.ConsumeIntegralInRange<int>(0, 15) == 0) {
      texts_.push_back(input_.ConsumeRandomLengthString(12));
      return texts_.back().c_str();
    }
    return rova_fuzz::kFieldNames[input_.ConsumeIntegralInRange<size_t>(
        0, CountOf(rova_fuzz::kFieldNames) - 1)];
  }

  rova_fuzz::ContainerType PickContainerType() {
    return rova_fuzz::kContainerTypes[input_.ConsumeIntegralInRange<size_t>(
        0, CountOf(rova_fuzz::kContainerTypes) - 1)];
  }

  // --- Results: every text handed out must be readable right away ---
  static void Touch(const char* text) {
    if (text != nullptr) text_bytes_read_ += std::strlen(text);
  }

  void TakeWord(uint32_t type, RovaValueSlot word) {
    if (type == kString) Touch(reinterpret_cast<const char*>(static_cast<uintptr_t>(word)));
    if (HoldsHandle(type)) Keep(word);
  }

  // --- Calls ---
  void RunOneCall() {
    switch (input_.ConsumeIntegralInRange<int>(0, 22)) {
      case 0: Keep(RovaAPI_NewObject(PickTypeName())); break;
      case 1: NewArray(); break;
      case 2: NewMap(); break;
      case 3: NewIterator(); break;
      case 4: RovaAPI_RetainObject(PickHandle()); break;
      case 5: RovaAPI_ReleaseObject(PickHandle()); break;
      case 6: ReadField(); break;
      case 7: WriteField(); break;
      case 8: ReadItem(); break;
      case 9: WriteItem(); break;
      case 10: ResizeArray(); break;
      case 11: ReadMapItem(); break;
      case 12: WriteMapItem(); break;
      case 13: RemoveMapKey(); break;
      case 14: RovaAPI_ClearMap(PickHandle()); break;
      case 15: StepIterator(); break;
      case 16: AskAbout(PickHandle()); break;
      case 17: Serialize(PickHandle()); break;
      case 18: DeserializeJson(); break;
      case 19: DeserializeProtobuf(); break;
      case 20: MaybeStartOver(); break;
      case 21: RovaAPI_SetEditorMode(input_.ConsumeBool() ? 1 : 0); break;
      case 22: Keep(RovaAPI_GetMetaDataObject()); break;
    }
  }

  void NewArray() {
    const rova_fuzz::ContainerType element = PickContainerType();
    Keep(RovaAPI_NewArray(element.code, element.name));
  }

  void NewMap() {
    const rova_fuzz::ContainerType key = PickContainerType();
    const rova_fuzz::ContainerType value = PickContainerType();
    Keep(RovaAPI_NewMap(key.code, value.code, key.name, value.name));
  }

  void NewIterator() {
    const InstanceHandle map = PickHandle();
    const InstanceHandle iterator = RovaAPI_GetMapIter(map);
    if (iterator == 0) return;
    Keep(iterator);
    // Its key and value types, for reading what it hands out.
    iterator_types_[iterator] = {RovaAPI_GetMapKeyMetaType(map), RovaAPI_GetMapValueMetaType(map)};
  }

  void ReadField() {
    const InstanceHandle object = PickHandle();
    const char* field = PickFieldName();
    const uint32_t type = RovaAPI_GetFieldType(object, field);
    if (RovaAPI_HasField(object, field) != (type != 0) && type != 0) __builtin_trap();
    TakeWord(type, RovaAPI_GetFieldValue(object, field));
  }

  void WriteField() {
    const InstanceHandle object = PickHandle();
    const char* field = PickFieldName();
    RovaAPI_SetFieldValue(object, field, PickWord(RovaAPI_GetFieldType(object, field)));
  }

  void ReadItem() {
    const InstanceHandle array = PickHandle();
    TakeWord(RovaAPI_GetArrayValueMetaType(array), RovaAPI_GetArrayItemValue(array, PickIndex()));
  }

  void WriteItem() {
    const InstanceHandle array = PickHandle();
    const int32_t index = PickIndex();
    RovaAPI_SetArrayItemValue(array, index, PickWord(RovaAPI_GetArrayValueMetaType(array)));
  }

  void ResizeArray() {
    const InstanceHandle array = PickHandle();
    // Counts stay small: a count the memory cannot hold is not what this finds.
    RovaAPI_ResizeArray(array, input_.ConsumeIntegralInRange<int32_t>(-3, 40));
  }

  void ReadMapItem() {
    const InstanceHandle map = PickHandle();
    const RovaValueSlot key = PickWord(RovaAPI_GetMapKeyMetaType(map));
    RovaAPI_GetMapContainsKey(map, key);
    TakeWord(RovaAPI_GetMapValueMetaType(map), RovaAPI_GetMapItemValue(map, key));
  }

  void WriteMapItem() {
    const InstanceHandle map = PickHandle();
    const RovaValueSlot key = PickWord(RovaAPI_GetMapKeyMetaType(map));
    RovaAPI_SetMapItemValue(map, key, PickWord(RovaAPI_GetMapValueMetaType(map)));
  }

  void RemoveMapKey() {
    const InstanceHandle map = PickHandle();
    RovaAPI_RemoveMapKey(map, PickWord(RovaAPI_GetMapKeyMetaType(map)));
  }

  void StepIterator() {
    const InstanceHandle iterator = PickHandle();
    const auto types = iterator_types_.find(iterator);
    const uint32_t key_type = types == iterator_types_.end() ? 0 : types->second.first;
    const uint32_t value_type = types == iterator_types_.end() ? 0 : types->second.second;
    switch (input_.ConsumeIntegralInRange<int>(0, 3)) {
      case 0: RovaAPI_IsMapIterEnd(iterator); break;
      case 1: RovaAPI_MoveMapIterNext(iterator); break;
      case 2: TakeWord(key_type, RovaAPI_GetMapIterKey(iterator)); break;
      case 3: TakeWord(value_type, RovaAPI_GetMapIterValue(iterator)); break;
    }
  }

  void AskAbout(InstanceHandle handle) {
    RovaAPI_GetRovaInstanceType(handle);
    Touch(RovaAPI_GetInstanceMetaName(handle));
    RovaAPI_GetArrayCount(handle);
    RovaAPI_GetArrayValueMetaType(handle);
    Touch(RovaAPI_GetArrayValueMetaName(handle));
    RovaAPI_GetMapCount(handle);
    RovaAPI_GetMapKeyMetaType(handle);
    Touch(RovaAPI_GetMapKeyMetaName(handle));
    RovaAPI_GetMapValueMetaType(handle);
    Touch(RovaAPI_GetMapValueMetaName(handle));
    RovaAPI_GetInstanceVersion(handle);
    RovaAPI_GetObjectsCount();
    Touch(RovaAPI_GetObjectsCountOverview());
  }

  void Serialize(InstanceHandle handle) {
    const char* json = RovaAPI_SerializeToJson(handle);
    if (json != nullptr) last_json_ = json;
    const RovaBuffer bytes = RovaAPI_SerializeToProtobuf(handle);
    if (bytes.data != nullptr) {
      last_protobuf_.assign(reinterpret_cast<const char*>(bytes.data),
                            static_cast<size_t>(bytes.length));
    }
  }

  void DeserializeJson() {
    const std::string text =
        input_.ConsumeBool() ? last_json_ : input_.ConsumeRandomLengthString(256);
    const char* json = input_.ConsumeIntegralInRange<int>(0, 15) == 0 ? nullptr : text.c_str();
    const rova_fuzz::ContainerType first = PickContainerType();
    const rova_fuzz::ContainerType second = PickContainerType();
    switch (input_.ConsumeIntegralInRange<int>(0, 2)) {
      case 0: Keep(RovaAPI_DeserializeObjectFromJson(json, PickTypeName())); break;
      case 1: Keep(RovaAPI_DeserializeArrayFromJson(json, first.code, first.name)); break;
      case 2:
        Keep(RovaAPI_DeserializeMapFromJson(json, first.code, second.code, first.name,
                                            second.name));
        break;
    }
  }

  void DeserializeProtobuf() {
    const std::string text =
        input_.ConsumeBool() ? last_protobuf_ : input_.ConsumeRandomLengthString(256);
    // A heap copy of exactly the bytes, so that reading past them is seen.
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    const int32_t length = input_.ConsumeIntegralInRange<int>(0, 15) == 0
                               ? input_.ConsumeIntegralInRange<int32_t>(-4, -1)
                               : static_cast<int32_t>(bytes.size());
    const uint8_t* data = bytes.empty() ? nullptr : bytes.data();
    const rova_fuzz::ContainerType first = PickContainerType();
    const rova_fuzz::ContainerType second = PickContainerType();
    switch (input_.ConsumeIntegralInRange<int>(0, 2)) {
      case 0: Keep(RovaAPI_DeserializeObjectFromProtobuf(data, length, PickTypeName())); break;
      case 1:
        Keep(RovaAPI_DeserializeArrayFromProtobuf(data, length, first.code, first.name));
        break;
      case 2:
        Keep(RovaAPI_DeserializeMapFromProtobuf(data, length, first.code, second.code,
                                                first.name, second.name));
        break;
    }
  }

  // Rarely (a link costs as much as hundreds of other calls): Clear, then one
  // of: nothing more, a link of the built-in meta schema alone, or the rich
  // schema again.
  void MaybeStartOver() {
    if (input_.ConsumeIntegralInRange<int>(0, 7) != 0) return;
    RovaAPI_Clear();
    iterator_types_.clear();
    switch (input_.ConsumeIntegralInRange<int>(0, 2)) {
      case 0: break;
      case 1: RovaAPI_Link(); break;
      case 2: rova_fuzz::LinkRichSchema(); break;
    }
  }

  FuzzedDataProvider& input_;
  std::vector<InstanceHandle> handles_;
  std::deque<std::string> texts_;
  std::unordered_map<InstanceHandle, std::pair<uint32_t, uint32_t>> iterator_types_;
  std::string last_json_;
  std::string last_protobuf_;
  static inline size_t text_bytes_read_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rova_fuzz::SilenceLog();
  // Every program starts from the same state: the rich schema freshly linked,
  // editor mode off.
  RovaAPI_SetEditorMode(0);
  if (!rova_fuzz::LinkRichSchema()) __builtin_trap();
  FuzzedDataProvider input(data, size);
  CallInterpreter(input).Run();
  // Clear abandons and reclaims whatever the program left, reference cycles
  // included, so the leak check after the input sees only real losses.
  // (Texts hang from unaligned offsets of packed objects, where LeakSanitizer
  // cannot see the pointers: a live object's texts would look lost.)
  RovaAPI_Clear();
  return 0;
}
