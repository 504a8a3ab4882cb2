#include "instances/field_word.h"

namespace rova {
namespace {

// A field's text is kept behind its length, so sizing and writing it need no
// scan for its end; the word points at the characters.
constexpr size_t kLengthBytes = sizeof(size_t);

char* BlockOf(const char* text) { return const_cast<char*>(text) - kLengthBytes; }

}  // namespace

std::string_view LoadFieldTextView(const uint8_t* word) {
  const char* text = LoadFieldText(word);
  if (text == nullptr) return std::string_view();
  size_t length = 0;
  std::memcpy(&length, BlockOf(text), kLengthBytes);
  return std::string_view(text, length);
}

void FreeFieldText(uint8_t* word) {
  if (const char* text = LoadFieldText(word)) delete[] BlockOf(text);
  StoreWord<char*>(word, nullptr);
}

void StoreFieldText(uint8_t* word, std::string_view text) {
  const std::string_view kept = text.substr(0, text.find('\0'));
  const size_t length = kept.size();
  char* block = new char[kLengthBytes + length + 1];
  std::memcpy(block, &length, kLengthBytes);
  char* copy = block + kLengthBytes;
  kept.copy(copy, length);
  copy[length] = '\0';
  FreeFieldText(word);
  StoreWord<char*>(word, copy);
}

}  // namespace rova
