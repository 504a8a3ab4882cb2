#include "compiler/utf8_decoder.h"

#include <cstdint>
#include <cstdio>

#include "compiler/lexer.h"

namespace rova {
namespace {

// Where a well-formed text ends, or where it stops being well-formed.
struct Utf8Scan {
  bool ok = true;
  size_t error_offset = 0;    // offset of the offending byte (the size when cut off)
  size_t sequence_start = 0;  // offset of the character holding it
  size_t units = 0;           // UTF-16 units of the well-formed text
};

uint8_t ByteAt(std::string_view bytes, size_t offset) {
  return static_cast<uint8_t>(bytes[offset]);
}

// Length of the sequence a lead byte opens and the range its second byte must
// fall in, which rules out overlong forms, surrogates and code points above
// U+10FFFF; 0 for a byte that cannot start a character.
size_t SequenceLength(uint8_t lead, uint8_t* second_min, uint8_t* second_max) {
  *second_min = 0x80;
  *second_max = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) *second_min = 0xA0;
    if (lead == 0xED) *second_max = 0x9F;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) *second_min = 0x90;
    if (lead == 0xF4) *second_max = 0x8F;
    return 4;
  }
  return 0;
}

Utf8Scan ScanUtf8(std::string_view bytes) {
  Utf8Scan scan;
  size_t offset = 0;
  while (offset < bytes.size()) {
    const uint8_t lead = ByteAt(bytes, offset);
    if (lead < 0x80) {
      ++offset;
      ++scan.units;
      continue;
    }
    uint8_t second_min, second_max;
    const size_t length = SequenceLength(lead, &second_min, &second_max);
    scan.sequence_start = offset;
    if (length == 0) {
      scan.ok = false;
      scan.error_offset = offset;
      return scan;
    }
    for (size_t i = 1; i < length; ++i) {
      const size_t at = offset + i;
      const uint8_t min = i == 1 ? second_min : 0x80;
      const uint8_t max = i == 1 ? second_max : 0xBF;
      if (at >= bytes.size() || ByteAt(bytes, at) < min || ByteAt(bytes, at) > max) {
        scan.ok = false;
        scan.error_offset = at;
        return scan;
      }
    }
    offset += length;
    scan.units += length == 4 ? 2 : 1;
  }
  return scan;
}

// Line and column of the character at `offset`, counted in UTF-16 units with
// LF, CR and CR LF as line ends, as the lexer counts them.
void LocateOffset(std::string_view bytes, size_t offset, uint32_t* line, uint32_t* column) {
  *line = 1;
  *column = 1;
  for (size_t i = 0; i < offset; ++i) {
    const uint8_t byte = ByteAt(bytes, i);
    if (byte == '\r' || byte == '\n') {
      if (byte == '\r' && i + 1 < offset && ByteAt(bytes, i + 1) == '\n') ++i;
      ++*line;
      *column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      *column += byte >= 0xF0 ? 2 : 1;  // a four-byte character is a surrogate pair
    }
  }
}

Status MakeMalformedStatus(std::string_view path, std::string_view bytes, const Utf8Scan& scan) {
  Status status;
  status.code = 2;
  status.path = std::string(path);
  LocateOffset(bytes, scan.sequence_start, &status.line, &status.column);
  char message[96];
  if (scan.error_offset >= bytes.size()) {
    std::snprintf(message, sizeof(message),
                  "invalid UTF-8: sequence cut off at the end of the text (byte offset %zu)",
                  scan.error_offset);
  } else {
    std::snprintf(message, sizeof(message), "invalid UTF-8: byte 0x%02X at byte offset %zu",
                  ByteAt(bytes, scan.error_offset), scan.error_offset);
  }
  status.message = message;
  return status;
}

// Decodes a text that ScanUtf8 found well-formed into exactly `units` units.
void DecodeWellFormed(std::string_view bytes, size_t units, std::u16string* out) {
  out->resize(units);
  char16_t* unit = &(*out)[0];
  size_t offset = 0;
  while (offset < bytes.size()) {
    const uint32_t lead = ByteAt(bytes, offset);
    if (lead < 0x80) {
      *unit++ = static_cast<char16_t>(lead);
      ++offset;
    } else if (lead < 0xE0) {
      *unit++ = static_cast<char16_t>(((lead & 0x1F) << 6) | (ByteAt(bytes, offset + 1) & 0x3F));
      offset += 2;
    } else if (lead < 0xF0) {
      *unit++ = static_cast<char16_t>(((lead & 0x0F) << 12) |
                                      ((ByteAt(bytes, offset + 1) & 0x3F) << 6) |
                                      (ByteAt(bytes, offset + 2) & 0x3F));
      offset += 3;
    } else {
      const uint32_t code_point = ((lead & 0x07) << 18) |
                                  ((ByteAt(bytes, offset + 1) & 0x3F) << 12) |
                                  ((ByteAt(bytes, offset + 2) & 0x3F) << 6) |
                                  (ByteAt(bytes, offset + 3) & 0x3F);
      *unit++ = static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10));
      *unit++ = static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
      offset += 4;
    }
  }
}

}  // namespace

bool DecodeUtf8ToUtf16(std::string_view path, std::string_view utf8, std::u16string* units,
                       Status* status) {
  return DecodeUtf8ToUtf16(path, utf8, units, status, kMaxSourceUnits);
}

bool DecodeUtf8ToUtf16(std::string_view path, std::string_view utf8, std::u16string* units,
                       Status* status, size_t max_units) {
  units->clear();
  const Utf8Scan scan = ScanUtf8(utf8);
  if (!scan.ok) {
    *status = MakeMalformedStatus(path, utf8, scan);
    return false;
  }
  if (scan.units > max_units) {
    *status = MakeTextTooLongStatus(path);
    return false;
  }
  DecodeWellFormed(utf8, scan.units, units);
  return true;
}

}  // namespace rova
