#pragma once

#include <cstdint>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

namespace rova {

// Skips the payload that follows `tag`, whatever its field number. The
// protobuf library refuses to skip anything under field number 0, which is
// where arrays and maps serialised by themselves keep their entries, so the
// tag is re-keyed to field 1 first (only a group's closing tag then fails to
// match, which fails the skip, as any stray group does).
inline bool SkipPayload(google::protobuf::io::CodedInputStream& stream, uint32_t tag) {
  using google::protobuf::internal::WireFormatLite;
  return WireFormatLite::SkipField(&stream,
                                   WireFormatLite::MakeTag(1, WireFormatLite::GetTagWireType(tag)));
}

}  // namespace rova
