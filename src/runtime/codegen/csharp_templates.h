#pragma once

#include <string_view>

namespace rova {

// The fixed texts of the generated C# source. Lines end in a bare "\n" here;
// the finished output turns every one into "\r\n" in a single last pass.
// Placeholders are "${name}" and are filled with ReplaceAll.
extern const std::string_view NewLine;
extern const std::string_view IndentUnit;

// "${src_path}"; 15 lines, each ending in a line end.
extern const std::string_view HeaderTemplate;
// "${namespace}", "${define}"; opens with an empty line, ends without a line end.
extern const std::string_view NamespaceTemplate;
// "${attribute}", "${indent}", "${type_name}", "${values}".
extern const std::string_view EnumTemplate;
// "${indent}", "${type_name}", "${properties}".
extern const std::string_view ClassTemplate;
// "${indent}", "${field_type}", "${field_name}".
extern const std::string_view PropertyTemplate;

}  // namespace rova
