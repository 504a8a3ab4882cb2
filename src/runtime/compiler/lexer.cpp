/*
 * Splits a UTF-16 schema text into tokens for the syntax analyser. Tokenize walks the text once:
 * the class of the unit at position picks a scan method, which consumes its units, moves the
 * column and appends a token through AddToken. The first unit or integer that the language does
 * not allow fills status and ends the scan. Around the scanner stand the tables and helpers that
 * classify units, name tokens and build the messages.
 */
#include "compiler/lexer.h"

#include "core/type_model.h"

namespace rova {
namespace {

constexpr char16_t kCommentStart = u'#';
constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kCarriageReturn = u'\r';
// Held in 64 bits so that ScanInteger can step one digit past the limit without wrapping.
constexpr uint64_t kMaxIntegerLiteral = 2147483647;

// Class of every ASCII unit; every unit from 128 on is CHAR_OTHER.
constexpr CharClass kAsciiClasses[128] = {
    // 0x00 - 0x0F: NUL, tab, LF, CR
    CHAR_END, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER,
    CHAR_OTHER, CHAR_SPACE, CHAR_NEWLINE, CHAR_OTHER, CHAR_OTHER, CHAR_NEWLINE, CHAR_OTHER,
    CHAR_OTHER,
    // 0x10 - 0x1F
    CHAR_OTHER, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER,
    CHAR_OTHER, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER,
    // 0x20 - 0x2F: space ! " # $ % & ' ( ) * + , - . /
    CHAR_SPACE, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER, CHAR_OTHER,
    CHAR_PUNCTUATION, CHAR_PUNCTUATION, CHAR_OTHER, CHAR_OTHER, CHAR_PUNCTUATION, CHAR_OTHER,
    CHAR_DOT, CHAR_OTHER,
    // 0x30 - 0x3F: 0-9 : ; < = > ?
    CHAR_DIGIT, CHAR_DIGIT, CHAR_DIGIT, CHAR_DIGIT, CHAR_DIGIT, CHAR_DIGIT, CHAR_DIGIT, CHAR_DIGIT,
    CHAR_DIGIT, CHAR_DIGIT, CHAR_OTHER, CHAR_PUNCTUATION, CHAR_PUNCTUATION, CHAR_PUNCTUATION,
    CHAR_PUNCTUATION, CHAR_OTHER,
    // 0x40 - 0x4F: @ A-O
    CHAR_OTHER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER,
    CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER,
    CHAR_LETTER, CHAR_LETTER,
    // 0x50 - 0x5F: P-Z [ \ ] ^ _
    CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER,
    CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_PUNCTUATION, CHAR_OTHER,
    CHAR_PUNCTUATION, CHAR_OTHER, CHAR_UNDERSCORE,
    // 0x60 - 0x6F: ` a-o
    CHAR_OTHER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER,
    CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER,
    CHAR_LETTER, CHAR_LETTER,
    // 0x70 - 0x7F: p-z { | } ~ DEL
    CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER,
    CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_LETTER, CHAR_PUNCTUATION, CHAR_OTHER,
    CHAR_PUNCTUATION, CHAR_OTHER, CHAR_OTHER,
};

struct PunctuationToken {
  char16_t unit;
  TokenType type;
};

// Each unit classed CHAR_PUNCTUATION needs a row here; ScanPunctuation would step over one without
// a row and add no token.
constexpr PunctuationToken kPunctuationTokens[] = {
    {u';', TOKEN_SEMICOLON},     {u',', TOKEN_COMMA},        {u'=', TOKEN_ASSIGN},
    {u'(', TOKEN_LEFT_PAREN},    {u')', TOKEN_RIGHT_PAREN},  {u'[', TOKEN_LEFT_BRACKET},
    {u']', TOKEN_RIGHT_BRACKET}, {u'{', TOKEN_LEFT_BRACE},   {u'}', TOKEN_RIGHT_BRACE},
    {u'<', TOKEN_LEFT_ANGLE},    {u'>', TOKEN_RIGHT_ANGLE},
};

struct TokenTypeName {
  TokenType type;
  const char* name;
};

constexpr TokenTypeName kTokenTypeNames[] = {
    {TOKEN_EMPTY, "<empty>"},
    {TOKEN_ENUM, "enum"},
    {TOKEN_ROVA_TYPE, "<rova_type>"},
    {TOKEN_FIELD_TYPE, "<field_type>"},
    {TOKEN_ATTRIBUTE_TYPE, "<attrubute_type>"},
    {TOKEN_SEMICOLON, ";"},
    {TOKEN_COMMA, ","},
    {TOKEN_ASSIGN, "="},
    {TOKEN_LEFT_PAREN, "("},
    {TOKEN_RIGHT_PAREN, ")"},
    {TOKEN_LEFT_BRACKET, "["},
    {TOKEN_RIGHT_BRACKET, "]"},
    {TOKEN_LEFT_BRACE, "{"},
    {TOKEN_RIGHT_BRACE, "}"},
    {TOKEN_LEFT_ANGLE, "<"},
    {TOKEN_RIGHT_ANGLE, ">"},
    {TOKEN_IDENTIFIER, "<identifier>"},
    {TOKEN_INTEGER, "<integer>"},
    {TOKEN_EOF, "<eof>"},
};

// Digits and dots continue a word but cannot start one, since Tokenize enters ScanWord only on a
// letter or underscore: "a.b2" is one word.
bool IsWordUnit(CharClass char_class) {
  return char_class == CHAR_LETTER || char_class == CHAR_DIGIT ||
         char_class == CHAR_UNDERSCORE || char_class == CHAR_DOT;
}

// The first match wins, so a word known to two of the parsers takes the earlier class. UNKNOWN,
// OBJECT and NONE are read as "no keyword"; a word that gets all three is an identifier.
TokenType ClassifyWord(std::string_view word) {
  if (word == "enum") return TOKEN_ENUM;
  if (ParseRovaTypeKeyword(word) != RovaType::UNKNOWN) return TOKEN_ROVA_TYPE;
  if (ParseFieldTypeKeyword(word) != RovaFieldType::OBJECT) return TOKEN_FIELD_TYPE;
  if (ParseTagKeyword(word) != RovaTag::NONE) return TOKEN_ATTRIBUTE_TYPE;
  return TOKEN_IDENTIFIER;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Picks the shortest UTF-8 form, with six bits in each byte after the first: 0x20AC becomes E2 82
// AC. Surrogate values are not caught here, so CodePointForMessage replaces them first.
void AppendUtf8(uint32_t code_point, std::string* out) {
  if (code_point < 0x80) {
    out->push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

// The character an undefined-char message shows for the unit at `position`.
// A surrogate pair shows as the one character it encodes; a lone surrogate,
// which no UTF-8 text can hold, as U+FFFD, so the message stays valid UTF-8.
uint32_t CodePointForMessage(std::u16string_view text, size_t position) {
  const char16_t unit = text[position];
  if (IsHighSurrogate(unit) && position + 1 < text.size() &&
      IsLowSurrogate(text[position + 1])) {
    // Each half carries ten bits above its base: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600.
    return 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
           (static_cast<uint32_t>(text[position + 1]) - 0xDC00);
  }
  if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) return 0xFFFD;
  return unit;
}

}  // namespace

// Sets no line or column because the failure concerns the whole text. The message spells the limit
// out instead of reading kMaxSourceUnits, so the two have to change together.
Status MakeTextTooLongStatus(std::string_view path) {
  Status status;
  status.code = 2;
  status.path = std::string(path);
  status.message = "source text too long: more than 2147483647 UTF-16 code units";
  return status;
}

CharClass ClassifyChar(char16_t unit) {
  // The bound keeps the index inside the table; non-ASCII letters are therefore refused outside
  // comments.
  return unit < 128 ? kAsciiClasses[unit] : CHAR_OTHER;
}

const char* GetTokenTypeName(TokenType type) {
  for (const auto& row : kTokenTypeNames) {
    if (row.type == type) return row.name;
  }
  return "<unknown>";
}

// Words and integers give their source spelling, other tokens their table name, so the end token,
// whose text is empty, still prints as "<eof>".
std::string GetTokenText(const Token& token) {
  switch (token.type) {
    case TOKEN_ENUM:
    case TOKEN_ROVA_TYPE:
    case TOKEN_FIELD_TYPE:
    case TOKEN_ATTRIBUTE_TYPE:
    case TOKEN_IDENTIFIER:
    case TOKEN_INTEGER:
      return token.text;
    default:
      return GetTokenTypeName(token.type);
  }
}

// Resets position, status and tokens first, so nothing of an earlier text remains in them. After a
// failure inside the loop, tokens keeps what was scanned so far, without the closing TOKEN_EOF.
bool RovaLexicalAnalyzer::Tokenize(std::string_view source_path, std::u16string_view source) {
  path = std::string(source_path);
  text = source;
  line = 1;
  column = 1;
  position = 0;
  status = Status();
  tokens.clear();
  // Checked before scanning because the scan methods keep positions in 32 bits.
  if (text.size() > kMaxSourceUnits) {
    status = MakeTextTooLongStatus(path);
    return false;
  }
  while (position < text.size()) {
    const char16_t unit = text[position];
    // Tested ahead of the switch because the class table has "#" as CHAR_OTHER, which ends the
    // scan with an error.
    if (unit == kCommentStart) {
      SkipComment();
      continue;
    }
    switch (ClassifyChar(unit)) {
      case CHAR_LETTER:
      case CHAR_UNDERSCORE:
        ScanWord();
        break;
      case CHAR_DIGIT:
        if (!ScanInteger()) return false;
        break;
      case CHAR_PUNCTUATION:
        ScanPunctuation();
        break;
      case CHAR_SPACE:
      // A NUL is passed like a space and does not end the text; a tab counts as one column.
      case CHAR_END:
        ++position;
        ++column;
        break;
      case CHAR_NEWLINE:
        PassLineEnd();
        break;
      // Also takes a dot that does not continue a word, so "1.5" fails at the dot.
      default:
        ReportUndefinedChar();
        return false;
    }
  }
  // Added even for an empty text: the grammar's start production has to close with this token.
  AddToken(TOKEN_EOF, std::string(), line, column);
  return true;
}

void RovaLexicalAnalyzer::SkipComment() {
  while (position < text.size() && ClassifyChar(text[position]) != CHAR_NEWLINE) {
    ++position;
    ++column;
  }
  if (position < text.size()) PassLineEnd();
}

void RovaLexicalAnalyzer::ScanWord() {
  const uint32_t start = position;
  const uint32_t start_column = column;
  std::string word;
  while (position < text.size() && IsWordUnit(ClassifyChar(text[position]))) {
    word.push_back(static_cast<char>(text[position]));
    ++position;
  }
  column += position - start;
  // Classified before std::move gives the word away.
  const TokenType type = ClassifyWord(word);
  AddToken(type, std::move(word), line, start_column);
}

// Stops at the first non-digit, so "12ab" is the integer 12 followed by the word "ab".
bool RovaLexicalAnalyzer::ScanInteger() {
  const uint32_t start = position;
  const uint32_t start_column = column;
  std::string digits;
  uint64_t value = 0;
  while (position < text.size() && ClassifyChar(text[position]) == CHAR_DIGIT) {
    digits.push_back(static_cast<char>(text[position]));
    // Stops growing once past the limit, so no number of digits can wrap it: for 99999999999 it
    // stays at 9999999999 and the last digit is only kept for the message.
    if (value <= kMaxIntegerLiteral) value = value * 10 + (text[position] - u'0');
    ++position;
  }
  // Every integer of the language is stored as a signed 32-bit value, so a
  // larger literal is refused here, where its position is still known.
  if (value > kMaxIntegerLiteral) {
    ReportIntegerOutOfRange(digits, start_column);
    return false;
  }
  column += position - start;
  AddToken(TOKEN_INTEGER, std::move(digits), line, start_column);
  return true;
}

void RovaLexicalAnalyzer::ScanPunctuation() {
  const char16_t unit = text[position];
  for (const auto& row : kPunctuationTokens) {
    if (row.unit == unit) {
      AddToken(row.type, std::string(1, static_cast<char>(unit)), line, column);
      break;
    }
  }
  ++position;
  ++column;
}

// LF, CR and CR LF are one line end each; LF CR is two.
void RovaLexicalAnalyzer::PassLineEnd() {
  const char16_t unit = text[position];
  ++position;
  if (unit == kCarriageReturn && position < text.size() && text[position] == kLineFeed) {
    ++position;
  }
  ++line;
  column = 1;
}

// Leaves position on the refused unit, which the message then reads; Tokenize returns at once.
void RovaLexicalAnalyzer::ReportUndefinedChar() {
  status.code = 2;
  status.path = path;
  status.line = line;
  status.column = column;
  status.message = "undefined char: ";
  AppendUtf8(CodePointForMessage(text, position), &status.message);
}

// The current line is still the literal's, since digits never cross a line end; the column passed
// in is that of the first digit.
void RovaLexicalAnalyzer::ReportIntegerOutOfRange(const std::string& digits,
                                                  uint32_t token_column) {
  status.code = 2;
  status.path = path;
  status.line = line;
  status.column = token_column;
  status.message = "integer literal out of range: '" + digits + "' (at most 2147483647)";
}

void RovaLexicalAnalyzer::AddToken(TokenType type, std::string token_text, uint32_t token_line,
                                   uint32_t token_column) {
  tokens.push_back(Token{type, std::move(token_text), token_line, token_column});
}

}  // namespace rova
