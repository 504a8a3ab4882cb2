#include "instances/field_word.h"

namespace rova {

void FreeFieldText(uint8_t* word) {
  delete[] LoadWord<char*>(word);
  StoreWord<char*>(word, nullptr);
}

void StoreFieldText(uint8_t* word, std::string_view text) {
  const std::string_view kept = text.substr(0, text.find('\0'));
  char* copy = new char[kept.size() + 1];
  kept.copy(copy, kept.size());
  copy[kept.size()] = '\0';
  FreeFieldText(word);
  StoreWord<char*>(word, copy);
}

}  // namespace rova
