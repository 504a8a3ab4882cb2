#include "codegen/template_text.h"

#include "codegen/csharp_templates.h"

namespace rova {

void ReplaceAll(std::string* text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  size_t found = text->find(from);
  if (found == std::string::npos) return;
  // Built in one pass rather than replaced in place: the final line-end pass
  // touches every line of the output, and in-place inserts would move the
  // tail once per line.
  std::string result;
  result.reserve(text->size());
  size_t copied = 0;
  while (found != std::string::npos) {
    result.append(*text, copied, found - copied);
    result.append(to);
    copied = found + from.size();
    found = text->find(from, copied);
  }
  result.append(*text, copied, std::string::npos);
  // Assigning keeps the target's storage when it is large enough.
  *text = result;
}

std::string MakeIndent(int32_t count) {
  std::string indent;
  for (int32_t i = 0; i < count; ++i) indent.append(IndentUnit);
  return indent;
}

}  // namespace rova
