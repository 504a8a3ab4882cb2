#include "compiler/utf8_decoder.h"

namespace rova {

bool DecodeUtf8ToUtf16(std::string_view path, std::string_view utf8, std::u16string* units,
                       Status* status) {
  units->clear();
  for (unsigned char byte : utf8) {
    if (byte >= 0x80) {
      status->code = 2;
      status->path = std::string(path);
      status->message = "not built yet";
      return false;
    }
    units->push_back(byte);
  }
  return true;
}

}  // namespace rova
