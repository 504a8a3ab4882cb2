/* The public header must compile as plain C for hosts written in C. */
#include "rovart/rova_api.h"

/* The result structure crosses the interface as 16 bytes by value. */
typedef char RovaBufferIsSixteenBytes[sizeof(RovaBuffer) == 16 ? 1 : -1];

static void Ignore(int32_t level, const char* text) {
  (void)level;
  (void)text;
}

int RovaCHeaderCheck(void) {
  RovaAPI_Redirect(Ignore);
  const RovaBuffer buffer = RovaAPI_SerializeToProtobuf(0);
  return buffer.length + (int)sizeof(RovaBufferIsSixteenBytes);
}
