#pragma once

#include <string_view>

namespace rova {

// C# source of one schema text, compiled on its own: no runtime state is read
// or written, so calls may overlap on different threads. Returns the text in
// the calling thread's C# result string (valid until the next call on this
// thread), or null when the text does not compile; then the status text is
// logged at LOG_ERROR and the result string is left empty.

// `text` is UTF-8. Text that is not well-formed UTF-8, or too long to
// compile, fails like a compile error, with the decoder's status.
const char* GenerateCSharpCode(std::string_view path, std::string_view text);

// `text` is already in UTF-16 code units.
const char* RenderCSharpSource(std::string_view path, std::u16string_view text);

}  // namespace rova
