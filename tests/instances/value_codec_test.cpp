/*
 * Pins down how single values travel between memory, protobuf bytes and JSON. A value lives either
 * as a RovaValue cell or as a raw field word, and both forms must accept the same input and write
 * matching output. The helpers turn a slot into a cell and the cell into hex or JSON text, which
 * table rows compare with literals. Two pieces of state outlive a call: the global integer mask,
 * set before each test, and a field tag handed over for one later take.
 */
#include "instances/value_codec.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <rapidjson/document.h>

#include "core/value.h"
#include "instances/field_word.h"

namespace rova {
namespace {

// Bytes are read as unsigned char, since a negative char would index outside the digit table. 0x3F
// splits into 3 and F.
std::string ToHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char byte : bytes) {
    if (!hex.empty()) hex += ' ';
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

std::string CellBytes(uint32_t field_number, RovaFieldType type, const RovaValue& cell,
                      bool skip_defaults) {
  std::string bytes;
  {
    // The inner scope destroys both streams before the string is returned. The coded stream gives
    // back its unused buffer space only then, so an earlier look could show surplus bytes.
    google::protobuf::io::StringOutputStream output(&bytes);
    google::protobuf::io::CodedOutputStream stream(&output);
    WriteValueToProtobuf(stream, field_number, type, cell, skip_defaults);
  }
  return bytes;
}

std::string CellJson(RovaFieldType type, const RovaValue& cell) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.SetFormatOptions(rapidjson::kFormatSingleLineArray);
  // The enclosing array makes an unwritten value visible: it comes out as [], which differs from a
  // value written as null.
  writer.StartArray();
  WriteValueToJson(writer, type, cell);
  writer.EndArray();
  return buffer.GetString();
}

// A slot carries an INT plain while the cell keeps it masked, so IntValueMask must not change
// between making a cell and reading it.
RovaValue CellOf(RovaValueSlot slot, RovaFieldType type) { return RovaValue::FromSlot(slot, type); }

class ValueCodecTest : public ::testing::Test {
 protected:
  // An unusual mask, so a codec that forgets to unmask shows it.
  void SetUp() override { IntValueMask = 0xA5C3961Eu; }
};

// Wire type 0 is a varint, 1 eight fixed bytes, 2 length-prefixed data and 5 four fixed bytes.
// Types without a payload, such as MESH, also answer 0.
TEST_F(ValueCodecTest, WireTypes) {
  const struct {
    RovaFieldType type;
    uint32_t wire_type;
  } cases[] = {
      {RovaFieldType::INT, 0},    {RovaFieldType::LONG, 0},     {RovaFieldType::BOOL, 0},
      {RovaFieldType::ENUM, 0},   {RovaFieldType::FLOAT, 5},    {RovaFieldType::DOUBLE, 1},
      {RovaFieldType::STRING, 2}, {RovaFieldType::OBJECT, 2},   {RovaFieldType::ARRAY, 0},
      {RovaFieldType::MAP, 0},    {RovaFieldType::MESH, 0},     {RovaFieldType::UNKNOWN, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WireTypeOfFieldType(c.type), c.wire_type) << static_cast<uint32_t>(c.type);
  }
}

// A key is the field number times 8 plus the wire type. ENUM field 16 gives 128, which needs two
// varint bytes, 80 01. An INT of -1 is sign-extended to 64 bits and so takes ten payload bytes.
// MESH and OBJECT write nothing here, even with defaults kept.
TEST_F(ValueCodecTest, ProtobufBytesAndSizesOfCells) {
  // Minus zero has its sign bit set but compares equal to zero, so skipping defaults drops it.
  const uint64_t minus_zero_double = 0x8000000000000000ull;
  const struct {
    uint32_t field_number;
    RovaFieldType type;
    RovaValueSlot slot;
    bool skip_defaults;
    const char* hex;
  } cases[] = {
      {1, RovaFieldType::INT, 0xFFFFFFFFu, true, "08 FF FF FF FF FF FF FF FF FF 01"},
      {1, RovaFieldType::INT, 0, true, ""},
      {1, RovaFieldType::INT, 0, false, "08 00"},
      {0, RovaFieldType::INT, 5, false, "00 05"},
      {16, RovaFieldType::ENUM, 2, true, "80 01 02"},
      {2, RovaFieldType::LONG, static_cast<RovaValueSlot>(-2), true,
       "10 FE FF FF FF FF FF FF FF FF 01"},
      {3, RovaFieldType::FLOAT, PackFloatSlot(1.0f), true, "1D 00 00 80 3F"},
      {3, RovaFieldType::FLOAT, PackFloatSlot(-0.0f), true, ""},
      {4, RovaFieldType::DOUBLE, minus_zero_double, true, ""},
      {4, RovaFieldType::DOUBLE, PackDoubleSlot(1.0), true, "21 00 00 00 00 00 00 F0 3F"},
      {5, RovaFieldType::BOOL, 1, true, "28 01"},
      {5, RovaFieldType::BOOL, 0, false, "28 00"},
      {6, RovaFieldType::STRING, TextToSlot("ab"), true, "32 02 61 62"},
      {6, RovaFieldType::STRING, TextToSlot(""), true, ""},
      {6, RovaFieldType::STRING, TextToSlot(""), false, "32 00"},
      {7, RovaFieldType::MESH, 0, false, ""},
      {8, RovaFieldType::OBJECT, 0, false, ""},
  };
  for (const auto& c : cases) {
    const RovaValue cell = CellOf(c.slot, c.type);
    const std::string bytes = CellBytes(c.field_number, c.type, cell, c.skip_defaults);
    EXPECT_EQ(ToHex(bytes), c.hex) << static_cast<uint32_t>(c.type) << " field " << c.field_number;
    // The size comes from a separate function that must follow the writer's skipping and sign
    // extension exactly; a length prefix built from a differing size would misframe the data.
    EXPECT_EQ(ValueByteSize(c.field_number, c.type, cell, c.skip_defaults), bytes.size())
        << static_cast<uint32_t>(c.type) << " field " << c.field_number;
  }
}

// NaN is unequal to zero, so skip_defaults does not drop it: one key byte and four payload bytes
// make 5.
TEST_F(ValueCodecTest, NotANumberIsNoDefault) {
  const RovaValue cell = CellOf(PackFloatSlot(std::nanf("")), RovaFieldType::FLOAT);
  EXPECT_EQ(ValueByteSize(1, RovaFieldType::FLOAT, cell, true), 5u);
}

TEST_F(ValueCodecTest, FieldWordsMatchTheirCellTwins) {
  // The LONG value 1 << 40 has no bits in its low half, so a twin that cut it to 32 bits would
  // show 0.
  const struct {
    RovaFieldType type;
    RovaValueSlot slot;
  } cases[] = {
      {RovaFieldType::INT, 0xFFFFFFFFu},       {RovaFieldType::ENUM, 2},
      {RovaFieldType::LONG, 1ull << 40},       {RovaFieldType::FLOAT, PackFloatSlot(0.1f)},
      {RovaFieldType::DOUBLE, PackDoubleSlot(-2.5)}, {RovaFieldType::BOOL, 1},
      {RovaFieldType::STRING, TextToSlot("text")},
  };
  for (const auto& c : cases) {
    const RovaValue cell = CellOf(c.slot, c.type);
    // Round the field through its protobuf reader, then compare both twins.
    const std::string bytes = CellBytes(1, c.type, cell, false);
    uint8_t word[8] = {};
    google::protobuf::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                 static_cast<int>(bytes.size()));
    // The field reader starts at the payload, so the key has to be consumed first.
    ASSERT_NE(input.ReadTag(), 0u);
    ASSERT_TRUE(ReadFieldDataFromProtobuf(input, c.type, word));

    std::string field_bytes;
    {
      google::protobuf::io::StringOutputStream output(&field_bytes);
      google::protobuf::io::CodedOutputStream stream(&output);
      WriteFieldDataToProtobuf(stream, 1, c.type, word, false);
    }
    EXPECT_EQ(ToHex(field_bytes), ToHex(bytes)) << static_cast<uint32_t>(c.type);
    EXPECT_EQ(FieldDataByteSize(1, c.type, word, false), bytes.size());
    // The word refers to text the read allocated, so it is freed only after the last comparison
    // has used it.
    if (c.type == RovaFieldType::STRING) FreeFieldText(word);
  }
}

TEST_F(ValueCodecTest, CellsOfAnotherAlternativeEncodeAsZero) {
  // A grown cell: alternative 0 holding the raw word 0.
  const RovaValue grown;
  // A cell that does not hold the asked type counts as that type's default: it is dropped when
  // defaults are skipped, and otherwise still gets its key and a zero payload or length.
  EXPECT_EQ(ToHex(CellBytes(1, RovaFieldType::LONG, grown, false)), "08 00");
  EXPECT_EQ(CellBytes(1, RovaFieldType::LONG, grown, true), "");
  EXPECT_EQ(ToHex(CellBytes(1, RovaFieldType::STRING, grown, false)), "0A 00");
  EXPECT_EQ(CellJson(RovaFieldType::STRING, grown), "[\"\"]");
  EXPECT_EQ(CellJson(RovaFieldType::DOUBLE, grown), "[0.0]");
  // An INT cell reads such a word as the mask's value.
  EXPECT_EQ(CellJson(RovaFieldType::INT, grown), "[" + std::to_string(UnmaskInt32(0)) + "]");
}

// A FLOAT prints with the digits of its value as a double, so 0.1f shows 0.10000000149011612 while
// the DOUBLE 0.1 stays short. JSON has no number for NaN or infinity, so both become null.
TEST_F(ValueCodecTest, JsonOfCells) {
  const struct {
    RovaFieldType type;
    RovaValueSlot slot;
    const char* json;
  } cases[] = {
      {RovaFieldType::INT, 0xFFFFFFFFu, "[-1]"},
      {RovaFieldType::ENUM, 2, "[2]"},
      {RovaFieldType::LONG, 2147483648ull, "[2147483648]"},
      {RovaFieldType::FLOAT, PackFloatSlot(0.1f), "[0.10000000149011612]"},
      {RovaFieldType::FLOAT, PackFloatSlot(1.0f), "[1.0]"},
      {RovaFieldType::DOUBLE, PackDoubleSlot(0.1), "[0.1]"},
      {RovaFieldType::FLOAT, PackFloatSlot(std::nanf("")), "[null]"},
      {RovaFieldType::DOUBLE, PackDoubleSlot(-std::numeric_limits<double>::infinity()), "[null]"},
      {RovaFieldType::BOOL, 1, "[true]"},
      {RovaFieldType::STRING, TextToSlot("a\"b"), "[\"a\\\"b\"]"},
      {RovaFieldType::MESH, 0, "[]"},
      {RovaFieldType::ARRAY, 0, "[]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CellJson(c.type, CellOf(c.slot, c.type)), c.json) << static_cast<uint32_t>(c.type);
  }
}

// The written form of a number decides as well as its value: INT refuses 1.0, and FLOAT and DOUBLE
// refuse 1. Range counts too: 2147483648 is one past the largest 32-bit integer, so INT refuses it
// and LONG takes it.
TEST_F(ValueCodecTest, JsonIsTakenOnlyWhenItsKindFits) {
  const struct {
    RovaFieldType type;
    const char* json;
    bool taken;
    const char* written_back;
  } cases[] = {
      {RovaFieldType::INT, "[-7]", true, "[-7]"},
      {RovaFieldType::INT, "[2147483648]", false, nullptr},
      {RovaFieldType::INT, "[1.0]", false, nullptr},
      {RovaFieldType::INT, "[true]", false, nullptr},
      {RovaFieldType::ENUM, "[2]", true, "[2]"},
      {RovaFieldType::LONG, "[2147483648]", true, "[2147483648]"},
      {RovaFieldType::LONG, "[9223372036854775808]", false, nullptr},
      {RovaFieldType::LONG, "[1e3]", false, nullptr},
      {RovaFieldType::FLOAT, "[1]", false, nullptr},
      {RovaFieldType::FLOAT, "[1.0]", true, "[1.0]"},
      {RovaFieldType::FLOAT, "[3.5e38]", false, nullptr},
      {RovaFieldType::FLOAT, "[-3.4028234e38]", true, nullptr},
      // The whole float range: the largest float, in RapidJSON's digits too.
      {RovaFieldType::FLOAT, "[3.4028234663852886e38]", true, "[3.4028234663852887e38]"},
      {RovaFieldType::FLOAT, "[-3.4028234663852887e+38]", true, "[-3.4028234663852887e38]"},
      {RovaFieldType::FLOAT, "[3.4028236e38]", false, nullptr},
      {RovaFieldType::DOUBLE, "[1]", false, nullptr},
      {RovaFieldType::DOUBLE, "[2.5e-3]", true, "[0.0025]"},
      {RovaFieldType::BOOL, "[false]", true, "[false]"},
      {RovaFieldType::BOOL, "[0]", false, nullptr},
      {RovaFieldType::STRING, "[\"x\"]", true, "[\"x\"]"},
      {RovaFieldType::STRING, "[\"a\\u0000b\"]", true, "[\"a\"]"},
      {RovaFieldType::STRING, "[null]", false, nullptr},
      {RovaFieldType::MESH, "[1]", false, nullptr},
  };
  for (const auto& c : cases) {
    rapidjson::Document document;
    // Correctly rounded, as the library's own documents convert numbers.
    document.Parse<rapidjson::kParseFullPrecisionFlag>(c.json);
    ASSERT_FALSE(document.HasParseError()) << c.json;
    // The cell starts at its type's zero, so for the [false] row only the return value tells taken
    // from refused.
    RovaValue cell = RovaValue::ZeroOf(c.type);
    const std::string before = CellJson(c.type, cell);
    EXPECT_EQ(ReadValueFromJson(document[0], c.type, cell), c.taken) << c.json;
    if (!c.taken) {
      EXPECT_EQ(CellJson(c.type, cell), before) << c.json;
    }
    if (c.written_back != nullptr) {
      EXPECT_EQ(CellJson(c.type, cell), c.written_back) << c.json;
    }

    // The field twin must make the same choice for each row; only its return value is compared,
    // not the word it stored.
    uint8_t word[8] = {};
    EXPECT_EQ(ReadFieldDataFromJson(document[0], c.type, word), c.taken) << c.json;
    if (c.type == RovaFieldType::STRING) FreeFieldText(word);
  }
}

TEST_F(ValueCodecTest, StringCellKeepsEmbeddedNulsButWritesUpToTheFirst) {
  // The literal is split because an a right after \x03 would be read as part of the hex escape.
  // The length 5, two header bytes plus three of text, keeps the inner NUL from ending the string.
  const std::string bytes("\x0A\x03" "a\0b", 5);
  google::protobuf::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                                               static_cast<int>(bytes.size()));
  ASSERT_EQ(input.ReadTag(), 0x0Au);
  RovaValue cell;
  ASSERT_TRUE(ReadValueFromProtobuf(input, RovaFieldType::STRING, cell));
  EXPECT_EQ(cell.AsString(), std::string("a\0b", 3));
  // The written length counts only up to the first NUL, so it is 1 although the cell holds three
  // bytes.
  EXPECT_EQ(ToHex(CellBytes(1, RovaFieldType::STRING, cell, true)), "0A 01 61");
  EXPECT_EQ(CellJson(RovaFieldType::STRING, cell), "[\"a\"]");

  // The field twin keeps a copy up to the NUL.
  google::protobuf::io::CodedInputStream field_input(
      reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  field_input.ReadTag();
  uint8_t word[8] = {};
  ASSERT_TRUE(ReadFieldDataFromProtobuf(field_input, RovaFieldType::STRING, word));
  EXPECT_STREQ(LoadFieldText(word), "a");
  FreeFieldText(word);
}

// Reads `payload` as one payload of `type` into the field word.
bool ReadTruncatedField(const std::string& payload, RovaFieldType type, uint8_t* word) {
  google::protobuf::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(payload.data()),
                                               static_cast<int>(payload.size()));
  return ReadFieldDataFromProtobuf(input, type, word);
}

TEST_F(ValueCodecTest, FailedReadsFollowTheFailureRule) {
  // Both bytes have the continuation bit set, so the varint lacks its next byte. The overlong one
  // runs past the ten bytes a 64-bit varint may take.
  const std::string truncated_varint("\xFF\xFF", 2);
  const std::string overlong_varint(11, '\xFF');

  // INT, ENUM and BOOL fields become 0 (INT held masked).
  for (RovaFieldType type : {RovaFieldType::INT, RovaFieldType::ENUM}) {
    for (const std::string& payload : {truncated_varint, overlong_varint}) {
      uint8_t word[8] = {};
      // Starting from 9 shows that the failed read really writes. It must store a masked 0, since
      // a raw zero word would unmask to the mask's value.
      StoreWord<uint32_t>(word, MaskInt32(9));
      EXPECT_FALSE(ReadTruncatedField(payload, type, word));
      EXPECT_EQ(UnmaskInt32(LoadWord<uint32_t>(word)), 0);
    }
  }
  uint8_t bool_word[8] = {};
  StoreWord<uint32_t>(bool_word, 1);
  EXPECT_FALSE(ReadTruncatedField(truncated_varint, RovaFieldType::BOOL, bool_word));
  EXPECT_EQ(LoadWord<uint32_t>(bool_word), 0u);

  // LONG, FLOAT and DOUBLE fields keep their value.
  uint8_t long_word[8] = {};
  StoreWord<int64_t>(long_word, 42);
  EXPECT_FALSE(ReadTruncatedField(truncated_varint, RovaFieldType::LONG, long_word));
  EXPECT_EQ(LoadWord<int64_t>(long_word), 42);
  uint8_t float_word[8] = {};
  StoreWord<float>(float_word, 2.5f);
  // FLOAT needs four bytes and gets two. A short read must not mix them into the old value.
  EXPECT_FALSE(ReadTruncatedField(std::string("\x01\x02", 2), RovaFieldType::FLOAT, float_word));
  EXPECT_EQ(LoadWord<float>(float_word), 2.5f);
  uint8_t double_word[8] = {};
  StoreWord<double>(double_word, 2.5);
  EXPECT_FALSE(
      ReadTruncatedField(std::string("\x01\x02\x03", 3), RovaFieldType::DOUBLE, double_word));
  EXPECT_EQ(LoadWord<double>(double_word), 2.5);

  // STRING takes the text read so far.
  uint8_t text_word[8] = {};
  StoreFieldText(text_word, "old");
  // The length says 5 but only two bytes follow. They still replace the old text, so a false
  // return does not mean the field is unchanged.
  EXPECT_FALSE(ReadTruncatedField(std::string("\x05" "ab", 3), RovaFieldType::STRING, text_word));
  EXPECT_STREQ(LoadFieldText(text_word), "ab");
  FreeFieldText(text_word);

  // Cells become 0 of their type.
  google::protobuf::io::CodedInputStream input(
      reinterpret_cast<const uint8_t*>(truncated_varint.data()), 2);
  // The cell starts at 77 and ends at 0, whereas the LONG field above kept its 42 after the same
  // input.
  RovaValue cell = CellOf(77, RovaFieldType::LONG);
  EXPECT_FALSE(ReadValueFromProtobuf(input, RovaFieldType::LONG, cell));
  EXPECT_EQ(cell.ToSlot(RovaFieldType::LONG), 0u);
}

// With no payload to decode, the reader consumes all that is left, here the two well-formed fields
// 08 01 and 10 02, and returns false. The cell is not reset, unlike after a failed LONG read.
TEST_F(ValueCodecTest, TypesWithoutPayloadSkipTheRestAndKeepTheValue) {
  const std::string rest("\x08\x01\x10\x02", 4);
  google::protobuf::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(rest.data()), 4);
  RovaValue cell = CellOf(3, RovaFieldType::INT);
  EXPECT_FALSE(ReadValueFromProtobuf(input, RovaFieldType::MESH, cell));
  EXPECT_TRUE(AtEndOfInput(input));
  EXPECT_EQ(cell.ToSlot(RovaFieldType::INT), 3u);
}

// 0 stands for no tag. Taking empties the slot, so 0x1A, field 3 with wire type 2, comes out once
// and the next take gives 0. The first check needs no tag left from earlier.
TEST_F(ValueCodecTest, FieldTagIsTakenOnce) {
  EXPECT_EQ(TakeFieldTag(), 0u);
  HandOverFieldTag(0x1A);
  EXPECT_EQ(TakeFieldTag(), 0x1Au);
  EXPECT_EQ(TakeFieldTag(), 0u);
}

}  // namespace
}  // namespace rova
