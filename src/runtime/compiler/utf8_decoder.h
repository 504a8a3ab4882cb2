#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/status.h"

namespace rova {

// Decodes a schema text from UTF-8 into UTF-16 code units, one unit per
// character of the Basic Multilingual Plane; a leading byte-order mark stays
// in the text as the unit U+FEFF. A character beyond U+FFFF becomes its
// surrogate pair, which the lexer skips inside comments and refuses as an
// undefined character outside them.
//
// Returns false, leaves `units` empty and fills `status` with code 2 when the
// bytes are not well-formed UTF-8 (line and column of the character that
// holds the bad byte, counted as the lexer counts them; the message names
// the byte and its offset) or when the text would exceed 2^31 - 1 units.
bool DecodeUtf8ToUtf16(std::string_view path, std::string_view utf8, std::u16string* units,
                       Status* status);

// The same with a lower unit limit than the lexer's.
bool DecodeUtf8ToUtf16(std::string_view path, std::string_view utf8, std::u16string* units,
                       Status* status, size_t max_units);

}  // namespace rova
