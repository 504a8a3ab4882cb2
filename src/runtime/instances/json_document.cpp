#include "instances/json_document.h"

#include <rapidjson/reader.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

namespace rova {
namespace {

// RapidJSON's grammar, iteratively (an explicit stack instead of recursion),
// with numbers handed over as their text: its own full-precision conversion
// normalises a zero significand with a count of leading zeros of 0 (undefined
// behaviour) and reads 0e-302 as an arbitrary value, and its fast conversion
// misreads some shortest forms by one unit in the last place. The numbers'
// syntax and range checks, and so every error code and offset, are the same
// with this flag.
constexpr unsigned kJsonParseFlags = rapidjson::kParseDefaultFlags |
                                     rapidjson::kParseIterativeFlag |
                                     rapidjson::kParseNumbersAsStringsFlag;
// The fast first attempt: recursive, and in place on a copy of the text, so
// strings and numbers are neither copied nor pushed through a stack.
constexpr unsigned kInPlaceParseFlags = rapidjson::kParseDefaultFlags |
                                        rapidjson::kParseInsituFlag |
                                        rapidjson::kParseNumbersAsStringsFlag;
// The recursive attempt gives up beyond this nesting, long before the stack
// could run out; the iterative parse takes such texts.
constexpr int kMaxRecursiveDepth = 128;

// A decimal estimate of where the number's first significant digit stands:
// positive for values of 1 and above. Decides the direction of a conversion
// that leaves the double's range.
int DecimalMagnitude(std::string_view digits) {
  int magnitude = 0;
  bool seen_point = false;
  bool seen_significant = false;
  size_t i = 0;
  for (; i < digits.size() && digits[i] != 'e' && digits[i] != 'E'; ++i) {
    const char c = digits[i];
    if (c == '.') {
      seen_point = true;
    } else if (!seen_significant && c == '0') {
      if (seen_point) --magnitude;
    } else {
      seen_significant = true;
      if (!seen_point) ++magnitude;
    }
  }
  int exponent = 0;
  if (i < digits.size()) {
    std::from_chars(digits.data() + i + 1 + (digits[i + 1] == '+'), digits.data() + digits.size(),
                    exponent);
  }
  return magnitude + exponent;
}

// Correctly rounded, locale-free; beyond the range: infinity or zero.
double ParseDouble(std::string_view text) {
  const bool minus = text.front() == '-';
  double value = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    const double magnitude = DecimalMagnitude(text.substr(minus ? 1 : 0)) > 0
                                 ? std::numeric_limits<double>::infinity()
                                 : 0.0;
    value = minus ? -magnitude : magnitude;
  }
  return value;
}

// No fraction and no exponent. A plain loop: find_first_of runs a search of
// the three characters for every character of the number.
bool IsIntegerText(std::string_view text) {
  for (const char c : text) {
    if (c == '.' || c == 'e' || c == 'E') return false;
  }
  return true;
}

// Hands every parse event on to the document, turning each number's text
// into the number event RapidJSON itself would give: unsigned or signed
// 32-bit, then 64-bit integers by range, else a double.
class NumberConversion {
 public:
  NumberConversion(rapidjson::Document& document, int depth_limit)
      : document_(document), depth_limit_(depth_limit) {}

  bool Null() { return document_.Null(); }
  bool Bool(bool value) { return document_.Bool(value); }
  bool Int(int value) { return document_.Int(value); }
  bool Uint(unsigned value) { return document_.Uint(value); }
  bool Int64(int64_t value) { return document_.Int64(value); }
  bool Uint64(uint64_t value) { return document_.Uint64(value); }
  bool Double(double value) { return document_.Double(value); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    return Number(std::string_view(text, length));
  }
  bool String(const char* text, rapidjson::SizeType length, bool copy) {
    return document_.String(text, length, copy);
  }
  bool StartObject() { return Deeper() && document_.StartObject(); }
  bool Key(const char* text, rapidjson::SizeType length, bool copy) {
    return document_.Key(text, length, copy);
  }
  bool EndObject(rapidjson::SizeType members) {
    --depth_;
    return document_.EndObject(members);
  }
  bool StartArray() { return Deeper() && document_.StartArray(); }
  bool EndArray(rapidjson::SizeType elements) {
    --depth_;
    return document_.EndArray(elements);
  }

 private:
  bool Deeper() { return ++depth_ <= depth_limit_; }

  bool Number(std::string_view text) {
    if (IsIntegerText(text)) {
      const bool minus = text.front() == '-';
      const std::string_view digits = text.substr(minus ? 1 : 0);
      uint64_t value = 0;
      const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      if (result.ec == std::errc()) return Integer(minus, value);
      // An integer beyond 64 bits is a double, as RapidJSON forces it.
    }
    return document_.Double(ParseDouble(text));
  }

  bool Integer(bool minus, uint64_t value) {
    if (!minus) {
      if (value <= std::numeric_limits<uint32_t>::max())
        return document_.Uint(static_cast<unsigned>(value));
      return document_.Uint64(value);
    }
    if (value <= uint64_t{1} << 31)
      return document_.Int(static_cast<int32_t>(~static_cast<uint32_t>(value) + 1));
    if (value <= uint64_t{1} << 63) return document_.Int64(static_cast<int64_t>(~value + 1));
    return document_.Double(-static_cast<double>(value));
  }

  rapidjson::Document& document_;
  const int depth_limit_;
  int depth_ = 0;
};

// Runs the reader for Document::Populate, which keeps the one root value.
template <unsigned kFlags, typename Stream>
struct ConvertingParse {
  bool operator()(rapidjson::Document&) {
    return !reader.Parse<kFlags>(stream, conversion).IsError();
  }
  rapidjson::Reader& reader;
  Stream& stream;
  NumberConversion& conversion;
};

bool ParseInPlace(JsonDocument& parsed) {
  rapidjson::InsituStringStream stream(parsed.text.data());
  rapidjson::Reader reader;
  NumberConversion conversion(parsed.document, kMaxRecursiveDepth);
  ConvertingParse<kInPlaceParseFlags, rapidjson::InsituStringStream> parse{reader, stream,
                                                                           conversion};
  parsed.document.Populate(parse);
  return !reader.HasParseError();
}

bool ParseIteratively(const char* text, rapidjson::Document& document, JsonParseFailure& failure) {
  rapidjson::StringStream stream(text);
  rapidjson::Reader reader;
  NumberConversion conversion(document, std::numeric_limits<int>::max());
  ConvertingParse<kJsonParseFlags, rapidjson::StringStream> parse{reader, stream, conversion};
  document.Populate(parse);
  if (!reader.HasParseError()) return true;
  failure.code = reader.GetParseErrorCode();
  failure.offset = reader.GetErrorOffset();
  return false;
}

// RapidJSON's allocators do not report failure: a document that cannot be
// had would be built through a null pointer. So a large text is parsed only
// when the most that its document, the parse stack and the copy can take is
// there to be had; a small one cannot ask for more than a process has to
// spare anyway. The densest text, numbers two bytes apart, takes about 20
// bytes a byte at its peak.
constexpr size_t kProbedTextLength = size_t{1} << 20;
constexpr size_t kDocumentBytesPerTextByte = 32;

bool MemoryForDocument(size_t length) {
  if (length < kProbedTextLength) return true;
  if (length > SIZE_MAX / kDocumentBytesPerTextByte) return false;
  void* probe = std::malloc(length * kDocumentBytesPerTextByte);
  if (probe == nullptr) return false;
  std::free(probe);
  return true;
}

}  // namespace

bool ParseJsonDocument(const char* text, JsonDocument& parsed, JsonParseFailure& failure) {
  const size_t length = std::strlen(text);
  if (!MemoryForDocument(length)) {
    failure.code = rapidjson::kParseErrorTermination;
    failure.offset = 0;
    return false;
  }
  parsed.text.assign(text, text + length + 1);
  if (ParseInPlace(parsed)) return true;
  // A fault, or nesting too deep to recurse: the iterative parse of the text
  // as given decides, with RapidJSON's error code and offset.
  return ParseIteratively(text, parsed.document, failure);
}

}  // namespace rova
