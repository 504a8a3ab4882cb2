#pragma once

#include <vector>

#include "compiler/grammar.h"
#include "compiler/lexer.h"
#include "compiler/syntax_tree.h"

namespace rova {

// The working state of one parse. The driver pushes every matched token and
// a Terminal entry for it; CreateNode consumes a finished production's
// tokens and child entries and leaves one NonTerminal entry for it.
// Finished nodes wait in the build slots until their parent takes them;
// after a successful parse every slot but `root` is back at its default.
struct ParseState {
  bool debug = false;
  std::vector<Token> tokens;
  std::vector<GrammarSymbol> symbols;
  RovaSyntaxTree root;

  std::vector<TypeDeclare> pending_types;
  TypeDefine type_define;
  EnumTypeDefine enum_type_define;
  RovaTypeDefine rova_type_define;
  EnumMemberList enum_member_list;
  FieldList field_list;
  std::vector<EnumMemberDefine> pending_enum_members;
  EnumMemberExtension enum_member_extension;
  std::vector<FieldDefine> pending_fields;
  FieldTypeDefine field_type_define;
  std::vector<FieldTypeName> field_type_names;
  MapTypeDefine map_type_define;
  FieldTypeExtension field_type_extension;
  FieldTypeExtensionValue field_type_extension_value;
  std::vector<AttributeDeclare> attribute_declares;
  std::vector<Attribute> pending_attributes;
  AttributeParams attribute_params;
  AttributeParamValue attribute_param_value;
};

// The semantic action of a finished non-empty production of `non_terminal`
// chosen by `lookahead`. Has no failure: the driver reports every syntax
// error before a broken production's action could run.
void CreateNode(ParseState* state, NonTerminal non_terminal, TokenType lookahead);

// Writes one trace line to standard output and flushes it.
void WriteTraceLine(const std::string& line);

}  // namespace rova
