#pragma once

#include <string_view>

namespace rova {

// The schema of the meta types in namespace RovaRT, linked with every schema
// set under the source path "builtin". Its line numbers are data: they become
// the defined_line of the meta types and their fields, so the text is laid out
// exactly, one declaration, member or field per line.
extern const std::string_view BuiltinMetaSchema;

constexpr std::string_view kBuiltinSourcePath = "builtin";

}  // namespace rova
