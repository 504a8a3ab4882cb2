#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/type_model.h"
#include "rovart/rova_api.h"

namespace rova {

// A field's word in an object's data block, by type:
//   INT, ENUM      u32, the value XOR IntValueMask
//   LONG           i64
//   FLOAT, DOUBLE  float, double
//   BOOL           u32, 0 or 1
//   STRING         char*, an owned NUL-terminated copy; null for no text
//   OBJECT, ARRAY, MAP  InstanceHandle holding one reference; 0 for none
// Every other type is never read or written. Link packs fields without
// alignment, so words are loaded and stored bytewise.

template <typename T>
T LoadWord(const uint8_t* word) {
  T value;
  std::memcpy(&value, word, sizeof(T));
  return value;
}

template <typename T>
void StoreWord(uint8_t* word, T value) {
  std::memcpy(word, &value, sizeof(T));
}

inline bool IsChildType(RovaFieldType type) {
  return type == RovaFieldType::OBJECT || type == RovaFieldType::ARRAY ||
         type == RovaFieldType::MAP;
}

inline const char* LoadFieldText(const uint8_t* word) { return LoadWord<const char*>(word); }
// The field's text without a scan for its end; empty for no text.
std::string_view LoadFieldTextView(const uint8_t* word);

// Frees the field's text and leaves it with none.
void FreeFieldText(uint8_t* word);
// Replaces the field's text by an owned copy of `text` up to its first NUL.
void StoreFieldText(uint8_t* word, std::string_view text);

}  // namespace rova
