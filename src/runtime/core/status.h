#pragma once

#include <cstdint>
#include <string>

namespace rova {

// Result and error record of the compiler stages and the linker.
// Compiler codes: 2 lexer, 3 syntax, 4 semantic.
// Link codes: 2 type not found, 3 illegal type, 4 duplicate type, 5 cycle.
struct Status {
  uint32_t code = 0;
  std::string path;
  uint32_t line = 0;    // 1-based; 0 = none
  uint32_t column = 0;  // 1-based; 0 = none
  std::string message;

  bool IsOk() const { return code == 0; }
};

// "Success" for code 0, else path (or "?"), ":" line, [":" column], ": " message.
std::string StatusToText(const Status& status);

}  // namespace rova
