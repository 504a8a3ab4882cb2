#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rova {

// Replaces every occurrence of `from` in `*text` by `to`, left to right. Text
// that a replacement inserted is not searched again, so a `to` containing
// `from` does not repeat ("\r\n" with "\n" -> "\r\n" gives "\r\r\n"). An
// empty `from` leaves the text unchanged.
void ReplaceAll(std::string* text, std::string_view from, std::string_view to);

// IndentUnit repeated `count` times; "" for a count below 1.
std::string MakeIndent(int32_t count);

}  // namespace rova
