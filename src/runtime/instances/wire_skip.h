#pragma once

#include <cstdint>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

namespace rova {

// Skips the payload that follows `tag`, whatever its field number: every
// reader skips through here. The protobuf library refuses to skip anything
// under field number 0, which is where arrays and maps serialised by
// themselves keep their entries and where stray bytes inside an object may
// put a field, so such a tag is re-keyed to field 1 first (only a group's
// closing tag then fails to match, which fails the skip, as any stray group
// does). Other tags are skipped as the library skips them.
inline bool SkipPayload(google::protobuf::io::CodedInputStream& stream, uint32_t tag) {
  using google::protobuf::internal::WireFormatLite;
  if (WireFormatLite::GetTagFieldNumber(tag) == 0) {
    tag = WireFormatLite::MakeTag(1, WireFormatLite::GetTagWireType(tag));
  }
  return WireFormatLite::SkipField(&stream, tag);
}

}  // namespace rova
