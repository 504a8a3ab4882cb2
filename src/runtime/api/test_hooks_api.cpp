#include <iostream>

#include "core/instance.h"
#include "core/value.h"
#include "platform/export.h"
#include "rovart/rova_api.h"

using namespace rova;

namespace {

// "asd" followed by U+5927 U+6C34 U+903C.
constexpr char kSampleText[] = "asd\xE5\xA4\xA7\xE6\xB0\xB4\xE9\x80\xBC";

}  // namespace

ROVA_EXTERN_C RovaValueSlot RovaAPI_TestGetValue(int32_t kind) {
  switch (kind) {
    case 1: return PackInt32Slot(1);
    case 2: return 2;
    case 3: return PackFloatSlot(3.001f);
    case 4: return PackDoubleSlot(4.001);
    case 5: return PackInt32Slot(1);
    case 6: return TextToSlot(kSampleText);
    case 7: return 77777;
    default: return 0;
  }
}

ROVA_EXTERN_C void RovaAPI_TestSetValue(int32_t kind, RovaValueSlot slot) {
  switch (kind) {
    case 1: std::cout << SlotToInt32(slot); break;
    case 2: std::cout << static_cast<int64_t>(slot); break;
    case 3: std::cout << SlotToFloat(slot); break;
    case 4: std::cout << SlotToDouble(slot); break;
    case 5: std::cout << static_cast<uint32_t>(slot); break;
    case 6: {
      // A null text prints as an empty line.
      const char* text = SlotToText(slot);
      if (text != nullptr) std::cout << text;
      break;
    }
    case 7: std::cout << slot; break;
    default: return;
  }
  std::cout << std::endl;
}

ROVA_EXTERN_C void RovaAPI_NativeCrash(void) {
  // A volatile null, so the compiler can neither prove the fault nor drop it.
  RovaInstance* volatile instance = nullptr;
  volatile InstanceHandle handle = instance->GetHandle();
  (void)handle;
}
