#pragma once

#include <string>
#include <string_view>

#include "core/type_model.h"

namespace rova {

// Renders `table` as C# source into `*output`, which is emptied first (its
// storage kept): the header naming `path`, an empty line, then one block per
// entry in the table's iteration order, each a partial class or an int enum,
// inside a namespace block of its own when the full name holds a ".". Every
// line, the last included, ends in "\r\n". `path` goes in unchanged.
void RenderTypeTable(std::string_view path, const TypeTable& table, std::string* output);

}  // namespace rova
