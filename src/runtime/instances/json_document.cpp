#include "instances/json_document.h"

#include <cstdint>

#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>

namespace rova {
namespace {

constexpr unsigned kJsonParseFlags = rapidjson::kParseDefaultFlags |
                                     rapidjson::kParseIterativeFlag |
                                     rapidjson::kParseFullPrecisionFlag;

// Hands every parse event on to the document, mending one: RapidJSON's
// full-precision conversion normalises a zero significand as if it had a
// leading digit, so 0e-302 reads as an arbitrary value. Such a number is
// zero, with the sign as written.
class ZeroSignificandMend {
 public:
  ZeroSignificandMend(rapidjson::Document& document, const char* text,
                      const rapidjson::StringStream& stream)
      : document_(document), text_(text), stream_(stream) {}

  bool Null() { return document_.Null(); }
  bool Bool(bool value) { return document_.Bool(value); }
  bool Int(int value) { return document_.Int(value); }
  bool Uint(unsigned value) { return document_.Uint(value); }
  bool Int64(int64_t value) { return document_.Int64(value); }
  bool Uint64(uint64_t value) { return document_.Uint64(value); }
  bool Double(double value) {
    if (value != 0.0 && NumberJustReadIsZero()) value = negative_ ? -0.0 : 0.0;
    return document_.Double(value);
  }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
    return document_.RawNumber(text, length, copy);
  }
  bool String(const char* text, rapidjson::SizeType length, bool copy) {
    return document_.String(text, length, copy);
  }
  bool StartObject() { return document_.StartObject(); }
  bool Key(const char* text, rapidjson::SizeType length, bool copy) {
    return document_.Key(text, length, copy);
  }
  bool EndObject(rapidjson::SizeType members) { return document_.EndObject(members); }
  bool StartArray() { return document_.StartArray(); }
  bool EndArray(rapidjson::SizeType elements) { return document_.EndArray(elements); }

 private:
  static bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
  }

  // The reader may hand the event over while the stream still stands at the
  // number's start (it reads through a local copy of a string stream) or
  // after its end; a number is always bounded by characters that cannot be
  // part of it, so either way the number's text is found.
  bool NumberJustReadIsZero() {
    const char* here = text_ + stream_.Tell();
    const char* begin = here;
    const char* end = here;
    if (here > text_ && IsNumberChar(here[-1])) {
      while (begin > text_ && IsNumberChar(begin[-1])) --begin;
    } else {
      while (IsNumberChar(*end)) ++end;
    }
    negative_ = begin < end && *begin == '-';
    for (const char* p = begin; p < end && *p != 'e' && *p != 'E'; ++p) {
      if (*p >= '1' && *p <= '9') return false;
    }
    return true;
  }

  rapidjson::Document& document_;
  const char* text_;
  const rapidjson::StringStream& stream_;
  bool negative_ = false;
};

// Runs the reader for Document::Populate, which keeps the one root value.
struct MendedParse {
  bool operator()(rapidjson::Document&) {
    return reader.Parse<kJsonParseFlags>(stream, mend).IsError() == false;
  }
  rapidjson::Reader& reader;
  rapidjson::StringStream& stream;
  ZeroSignificandMend& mend;
};

}  // namespace

bool ParseJsonDocument(const char* text, rapidjson::Document& document, JsonParseFailure& failure) {
  rapidjson::StringStream stream(text);
  rapidjson::Reader reader;
  ZeroSignificandMend mend(document, text, stream);
  MendedParse parse{reader, stream, mend};
  document.Populate(parse);
  if (!reader.HasParseError()) return true;
  failure.code = reader.GetParseErrorCode();
  failure.offset = reader.GetErrorOffset();
  return false;
}

}  // namespace rova
