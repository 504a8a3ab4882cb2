#pragma once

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
// Returns false and fills `status` (code 2, `path`, line and column of the
// offending byte, counted as the lexer counts them) when the bytes are not
// well-formed UTF-8 or the text would exceed 2^31 - 1 units; `units` is then
// left empty.
bool DecodeUtf8ToUtf16(std::string_view path, std::string_view utf8, std::u16string* units,
                       Status* status);

}  // namespace rova
