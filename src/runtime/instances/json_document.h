#pragma once

#include <rapidjson/document.h>
#include <rapidjson/error/error.h>

#include <cstddef>
#include <vector>

namespace rova {

struct JsonParseFailure {
  rapidjson::ParseErrorCode code = rapidjson::kParseErrorNone;
  size_t offset = 0;
};

// A parsed document and the copy of the text that its strings point into.
struct JsonDocument {
  std::vector<char> text;
  rapidjson::Document document;
};

// Parses the NUL-terminated `text` as one JSON document with RapidJSON's
// default grammar and error codes, with numbers converted correctly rounded,
// so every double the writer emits reads back, and without recursion deeper
// than a small bound however deep the nesting. False, with the error code and
// byte offset, when the text does not parse; a large text whose document
// could not be allocated fails as terminated at offset 0.
bool ParseJsonDocument(const char* text, JsonDocument& parsed, JsonParseFailure& failure);

}  // namespace rova
