/* RovaRT: a schema-driven data runtime behind a flat C interface.
 *
 * Handles name instances (objects, arrays, maps, map iterators); 0 is none.
 * A handle that is 0, unknown, or of another kind than a function serves is
 * answered with 0, false, null or an all-zero RovaBuffer and has no effect.
 * A null text argument (type name, field name, path, schema text) is answered
 * the same way. Texts are NUL-terminated UTF-8. Texts and bytes handed out
 * belong to the library.
 */
#ifndef ROVART_ROVA_API_H_
#define ROVART_ROVA_API_H_

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint64_t InstanceHandle;

/* One value crossing the interface. INT, ENUM, FLOAT and BOOL travel in the
 * low 32 bits (upper bits zero when handed out, ignored when taken in); LONG
 * and DOUBLE use all 64 bits; STRING is a pointer to text; OBJECT, ARRAY and
 * MAP are handles. */
typedef uint64_t RovaValueSlot;

/* Result of SerializeToProtobuf and GenerateCSharpCode. All zero when there
 * is no result; an empty result is a non-null data with length 0. Valid until
 * the same function runs again on the same thread. */
typedef struct RovaBuffer {
  const uint8_t* data;
  int32_t length;
  uint32_t reserved; /* always 0 */
} RovaBuffer;

/* One call per log line; the text is valid only during the call. */
typedef void (*LogCallback)(int32_t level, const char* text);

/* Logging and editor mode (call while no other call is in flight). */
void RovaAPI_Redirect(LogCallback callback); /* null: back to the console */
void RovaAPI_SetEditorMode(uint32_t mode);   /* non-zero: on */

/* Test hooks. */
RovaValueSlot RovaAPI_TestGetValue(int32_t kind);          /* fixed sample per kind 1..7 */
void RovaAPI_TestSetValue(int32_t kind, RovaValueSlot slot); /* prints it to stdout */
void RovaAPI_NativeCrash(void);                            /* faults on purpose */

/* Lifetime and statistics. New instances start with reference count 0. */
void RovaAPI_RetainObject(InstanceHandle handle);
void RovaAPI_ReleaseObject(InstanceHandle handle); /* destroys at exactly 0 */
uint32_t RovaAPI_GetObjectsCount(void);            /* live instances */

/* Schemas (call while no other call is in flight). */
void RovaAPI_Clear(void); /* drops sources, registry, errors and every handle */

/* Any instance. */
uint32_t RovaAPI_GetRovaInstanceType(InstanceHandle handle); /* 1 object, 2 array, 3 map, 4 iterator */
const char* RovaAPI_GetInstanceMetaName(InstanceHandle handle);

#ifdef __cplusplus
}
#endif

#endif /* ROVART_ROVA_API_H_ */
