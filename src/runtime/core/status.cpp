#include "core/status.h"

namespace rova {

std::string StatusToText(const Status& status) {
  if (status.IsOk()) return "Success";
  std::string text = status.path.empty() ? "?" : status.path;
  text += ':';
  text += std::to_string(status.line);
  if (status.column != 0) {
    text += ':';
    text += std::to_string(status.column);
  }
  text += ": ";
  text += status.message;
  return text;
}

}  // namespace rova
