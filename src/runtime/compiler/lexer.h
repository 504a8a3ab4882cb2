#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace rova {

enum TokenType : uint32_t {
  TOKEN_EMPTY = 0,
  TOKEN_ENUM = 16,
  TOKEN_ROVA_TYPE = 17,
  TOKEN_FIELD_TYPE = 18,
  TOKEN_ATTRIBUTE_TYPE = 19,
  TOKEN_SEMICOLON = 32,
  TOKEN_COMMA = 33,
  TOKEN_ASSIGN = 34,
  TOKEN_LEFT_PAREN = 35,
  TOKEN_RIGHT_PAREN = 36,
  TOKEN_LEFT_BRACKET = 37,
  TOKEN_RIGHT_BRACKET = 38,
  TOKEN_LEFT_BRACE = 39,
  TOKEN_RIGHT_BRACE = 40,
  TOKEN_LEFT_ANGLE = 41,
  TOKEN_RIGHT_ANGLE = 42,
  TOKEN_IDENTIFIER = 48,
  TOKEN_INTEGER = 49,
  TOKEN_EOF = 0xFFFFFFFF,
};

struct Token {
  TokenType type = TOKEN_EMPTY;
  std::string text;  // as written; empty for TOKEN_EOF
  uint32_t line = 0;
  uint32_t column = 0;  // counted in UTF-16 code units
};

enum CharClass : uint32_t {
  CHAR_END = 0,
  CHAR_OTHER = 1,
  CHAR_LETTER = 2,
  CHAR_DIGIT = 3,
  CHAR_UNDERSCORE = 4,
  CHAR_PUNCTUATION = 5,
  CHAR_DOT = 6,
  CHAR_SPACE = 7,
  CHAR_NEWLINE = 8,
};

// Positions are 32-bit, so a source text holds at most this many units.
constexpr size_t kMaxSourceUnits = 0x7FFFFFFF;

// The refusal of a text longer than kMaxSourceUnits.
Status MakeTextTooLongStatus(std::string_view path);

CharClass ClassifyChar(char16_t unit);
const char* GetTokenTypeName(TokenType type);
// The text a syntax error quotes: the word or digits for words and integers,
// the printed name for every other token.
std::string GetTokenText(const Token& token);

// Splits one UTF-16 schema text into tokens ending with TOKEN_EOF, or stops
// at the first character the language does not admit (code 2).
class RovaLexicalAnalyzer {
 public:
  bool Tokenize(std::string_view path, std::u16string_view text);
  const std::vector<Token>& GetTokens() const { return tokens; }
  const Status& GetStatus() const { return status; }

 private:
  void SkipComment();
  void ScanWord();
  bool ScanInteger();
  void ScanPunctuation();
  void PassLineEnd();
  void ReportUndefinedChar();
  void ReportIntegerOutOfRange(const std::string& digits, uint32_t token_column);
  void AddToken(TokenType type, std::string text, uint32_t token_line, uint32_t token_column);

  std::string path;
  std::u16string_view text;
  uint32_t line = 1;
  uint32_t column = 1;
  uint32_t position = 0;
  Status status;
  std::vector<Token> tokens;
};

}  // namespace rova
