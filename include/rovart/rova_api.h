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
/* One line "name : count\r\n" per meta name of the live instances, most
 * numerous first; empty when none. */
const char* RovaAPI_GetObjectsCountOverview(void);

/* Schemas (call while no other call is in flight). */
bool RovaAPI_Load(const char* path, const char* text); /* false: failure logged at level 3 */
/* Links every loaded source with the built-in meta schema; logs "Link success!"
 * or "Link failed!" and every error recorded since the last Clear. Every
 * handle issued before becomes unknown. */
bool RovaAPI_Link(void);
/* The metadata object of the last successful link; 0 before one. */
InstanceHandle RovaAPI_GetMetaDataObject(void);
void RovaAPI_Clear(void); /* drops sources, registry, errors and every handle */

/* Any instance. */
uint32_t RovaAPI_GetRovaInstanceType(InstanceHandle handle); /* 1 object, 2 array, 3 map, 4 iterator */
const char* RovaAPI_GetInstanceMetaName(InstanceHandle handle);

/* Objects. Field names match byte for byte; an unknown name reads as 0 and
 * writes nothing. Writes to config types are refused outside editor mode. */
InstanceHandle RovaAPI_NewObject(const char* type_name); /* 0: no struct-like type of that name */
uint32_t RovaAPI_GetFieldType(InstanceHandle object, const char* field_name); /* 0: no such field */
bool RovaAPI_HasField(InstanceHandle object, const char* field_name);
RovaValueSlot RovaAPI_GetFieldValue(InstanceHandle object, const char* field_name); /* texts stay owned */
void RovaAPI_SetFieldValue(InstanceHandle object, const char* field_name, RovaValueSlot value); /* children of the declared type only */
InstanceHandle RovaAPI_DeserializeObjectFromJson(const char* json, const char* type_name); /* 0: null or unparsable text */
InstanceHandle RovaAPI_DeserializeObjectFromProtobuf(const uint8_t* bytes, int32_t length,
                                                     const char* type_name); /* 0: null bytes or negative length */

/* Arrays. Elements are indexed from 0; an index outside the array reads as 0
 * and writes nothing. SetItem and Resize each count one version step. */
InstanceHandle RovaAPI_NewArray(uint32_t element_type, const char* element_name); /* empty, version 0 */
int32_t RovaAPI_GetArrayCount(InstanceHandle array);
RovaValueSlot RovaAPI_GetArrayItemValue(InstanceHandle array, int32_t index); /* texts stay owned */
void RovaAPI_SetArrayItemValue(InstanceHandle array, int32_t index, RovaValueSlot value); /* null text: unchanged */
void RovaAPI_ResizeArray(InstanceHandle array, int32_t count); /* negative: no effect; grown elements are zero */
uint32_t RovaAPI_GetArrayValueMetaType(InstanceHandle array);
const char* RovaAPI_GetArrayValueMetaName(InstanceHandle array); /* OBJECT and ENUM elements only, else null */
InstanceHandle RovaAPI_DeserializeArrayFromJson(const char* json, uint32_t element_type,
                                                const char* element_name); /* 0: null or unparsable text */
InstanceHandle RovaAPI_DeserializeArrayFromProtobuf(const uint8_t* bytes, int32_t length,
                                                    uint32_t element_type,
                                                    const char* element_name); /* 0: null bytes or negative length */

/* Maps. Keys and values are words of the map's key and value types; keys are
 * iterated and serialised in key order. SetItem, RemoveKey and Clear each
 * count one version step. */
InstanceHandle RovaAPI_NewMap(uint32_t key_type, uint32_t value_type, const char* key_name,
                              const char* value_name); /* empty, version 0 */
uint32_t RovaAPI_GetMapCount(InstanceHandle map);
bool RovaAPI_GetMapContainsKey(InstanceHandle map, RovaValueSlot key);
RovaValueSlot RovaAPI_GetMapItemValue(InstanceHandle map, RovaValueSlot key); /* 0: absent key */
void RovaAPI_SetMapItemValue(InstanceHandle map, RovaValueSlot key, RovaValueSlot value); /* objects of the value type only */
bool RovaAPI_RemoveMapKey(InstanceHandle map, RovaValueSlot key); /* true: the key was present */
void RovaAPI_ClearMap(InstanceHandle map);
uint32_t RovaAPI_GetMapKeyMetaType(InstanceHandle map);
const char* RovaAPI_GetMapKeyMetaName(InstanceHandle map);   /* ENUM keys only, else null */
uint32_t RovaAPI_GetMapValueMetaType(InstanceHandle map);
const char* RovaAPI_GetMapValueMetaName(InstanceHandle map); /* OBJECT and ENUM values only, else null */
InstanceHandle RovaAPI_DeserializeMapFromJson(const char* json, uint32_t key_type, uint32_t value_type,
                                              const char* key_name,
                                              const char* value_name); /* 0: null or unparsable text */
InstanceHandle RovaAPI_DeserializeMapFromProtobuf(const uint8_t* bytes, int32_t length,
                                                  uint32_t key_type, uint32_t value_type,
                                                  const char* key_name,
                                                  const char* value_name); /* 0: null bytes or negative length */
uint32_t RovaAPI_GetInstanceVersion(InstanceHandle handle); /* arrays and maps; 0 for other kinds */

/* Map iterators walk their map's keys in key order and keep the map alive. A
 * removed key moves an iterator standing on it to the next key. */
InstanceHandle RovaAPI_GetMapIter(InstanceHandle map); /* at the first key; 0: not a map */
bool RovaAPI_IsMapIterEnd(InstanceHandle iter);
bool RovaAPI_MoveMapIterNext(InstanceHandle iter); /* true: past the last key after the step */
RovaValueSlot RovaAPI_GetMapIterKey(InstanceHandle iter);   /* 0 at the end */
RovaValueSlot RovaAPI_GetMapIterValue(InstanceHandle iter); /* 0 at the end */

/* Serialisation of any instance: pretty JSON text and protobuf bytes, valid
 * until the same function runs again on the same thread. */
const char* RovaAPI_SerializeToJson(InstanceHandle handle); /* null: unknown handle */
RovaBuffer RovaAPI_SerializeToProtobuf(InstanceHandle handle); /* all zero: unknown handle */

/* Code generation (any thread, any time; reads and writes no runtime state). */
RovaBuffer RovaAPI_GenerateCSharpCode(const char* path, const char* text); /* all zero: no compile */

#ifdef __cplusplus
}
#endif

#endif /* ROVART_ROVA_API_H_ */
