#pragma once

#include <rapidjson/document.h>
#include <rapidjson/error/error.h>

#include <cstddef>

namespace rova {

struct JsonParseFailure {
  rapidjson::ParseErrorCode code = rapidjson::kParseErrorNone;
  size_t offset = 0;
};

// Parses the NUL-terminated `text` as one JSON document with RapidJSON's
// default grammar and error codes, iteratively (no recursion however deep the
// nesting), with numbers converted correctly rounded, so every double the
// writer emits reads back. False, with the error code and byte offset, when
// the text does not parse.
bool ParseJsonDocument(const char* text, rapidjson::Document& document, JsonParseFailure& failure);

}  // namespace rova
