/*
 * Turns finished grammar productions into syntax tree nodes, from the leaves up. CreateNode finds
 * the production again from its non-terminal and lookahead, pops that production's tokens and
 * child entries off the stacks in ParseState, and hands the collected words to one Build function
 * through RunAction. A Build function fills a slot or a waiting list, which the Build function of
 * the parent empties later. Children must therefore finish before their parent, and the entries
 * popped here must mirror what the driver pushed.
 */
#include "compiler/node_builder.h"

#include <cstdio>
#include <utility>

#include "core/type_model.h"

namespace rova {
namespace {

constexpr const char* kTracePrefix = "[RovaSyntaxAnalyzer] ";

// What a finished production handed its action: at most one identifier, one
// keyword and one integer, the line of its leftmost word, and which of its
// optional children derived something.
struct ProductionParts {
  std::string identifier;
  std::string keyword;
  uint32_t integer = 0;
  bool has_identifier = false;
  bool has_keyword = false;
  uint32_t line = 0;
  // An id has to stay below 32, since a wider shift of a uint32_t is undefined.
  uint32_t present_children = 0;  // bit per NonTerminal id

  bool Has(NonTerminal child) const {
    return (present_children >> static_cast<uint32_t>(child)) & 1u;
  }
};

bool IsKeyword(TokenType type) {
  return type == TOKEN_ENUM || type == TOKEN_ROVA_TYPE || type == TOKEN_FIELD_TYPE ||
         type == TOKEN_ATTRIBUTE_TYPE;
}

// The lexer admits only literals up to 2147483647, so this cannot overflow.
uint32_t ParseIntegerLiteral(const std::string& digits) {
  uint32_t value = 0;
  // For "407" the value goes 4, 40, 407.
  for (char digit : digits) value = value * 10 + static_cast<uint32_t>(digit - '0');
  return value;
}

// Pops a token and its symbol entry together. The driver pushes them as a pair, so popping only
// one would pair every later token with the wrong entry. Punctuation is consumed without changing
// parts.
void TakeTerminal(ParseState* state, ProductionParts* parts) {
  if (state->tokens.empty() || state->symbols.empty()) return;
  Token token = std::move(state->tokens.back());
  state->tokens.pop_back();
  state->symbols.pop_back();
  // Traced first, because the branches below move the text out of the token.
  if (state->debug) WriteTraceLine(std::string(kTracePrefix) + "cost token: " + token.text);
  // Walking right to left, the last word seen is the leftmost one.
  if (token.type == TOKEN_IDENTIFIER) {
    parts->identifier = std::move(token.text);
    parts->has_identifier = true;
    parts->line = token.line;
  } else if (IsKeyword(token.type)) {
    parts->keyword = std::move(token.text);
    parts->has_keyword = true;
    parts->line = token.line;
  } else if (token.type == TOKEN_INTEGER) {
    parts->integer = ParseIntegerLiteral(token.text);
  }
}

// A child that derived nothing left no entry, so a top entry of another kind means that this
// optional child is absent: nothing is popped and its bit stays clear.
void TakeChild(ParseState* state, NonTerminal child, ProductionParts* parts) {
  if (state->symbols.empty() || !state->symbols.back().IsNonTerminal(child)) return;
  if (state->debug) {
    WriteTraceLine(std::string(kTracePrefix) + "cost node: " +
                   SymbolToString(state->symbols.back()));
  }
  state->symbols.pop_back();
  parts->present_children |= 1u << static_cast<uint32_t>(child);
}

ProductionParts TakeProduction(ParseState* state, const Production& production) {
  ProductionParts parts;
  // The last symbol of the production lies on top of the stacks, so the walk runs backwards.
  for (auto symbol = production.rbegin(); symbol != production.rend(); ++symbol) {
    if (symbol->kind == GrammarSymbolType::Terminal) {
      TakeTerminal(state, &parts);
    } else {
      TakeChild(state, symbol->value.non_terminal, &parts);
    }
  }
  return parts;
}

// Hands over a finished node and puts its slot back to the default. A move alone would leave flags
// such as `present` and plain numbers set, and the next node of that kind would inherit them.
template <typename Node>
Node TakeSlot(Node* slot) {
  Node taken = std::move(*slot);
  *slot = Node();
  return taken;
}

// Attribute declarations wait on a stack, so one that belongs to an enclosing type may still lie
// there while a field without attributes is built. The child bit in parts keeps that field from
// taking it.
AttributeDeclare TakeAttributes(ParseState* state, const ProductionParts& parts) {
  if (!parts.Has(NonTerminal::ATTRIBUTE_DECLARE) || state->attribute_declares.empty()) {
    return AttributeDeclare();
  }
  AttributeDeclare attributes = std::move(state->attribute_declares.back());
  state->attribute_declares.pop_back();
  return attributes;
}

// Appends in the order the nodes were finished and empties the source. When a list action runs
// again for an outer production, it finds nothing waiting and adds no node twice.
template <typename Node>
void MoveAllInto(std::vector<Node>* pending, std::vector<Node>* list) {
  for (Node& node : *pending) list->push_back(std::move(node));
  pending->clear();
}

void BuildRova(ParseState* state) { MoveAllInto(&state->pending_types, &state->root.types); }

void BuildType(ParseState* state, const ProductionParts& parts) {
  TypeDeclare declare;
  declare.attributes = TakeAttributes(state, parts);
  declare.type_define = TakeSlot(&state->type_define);
  // Read from the moved node, since TakeSlot has already reset the slot.
  declare.line = declare.type_define.line;
  state->pending_types.push_back(std::move(declare));
}

// A non-empty name tells which kind of definition has just been finished; this works because
// TakeSlot clears the name of a definition once it is used. Name and line are copied out before
// the definition moves, and the kind is stored as the number that the semantic analyzer casts
// back.
void BuildTypeDefine(ParseState* state) {
  TypeDefine& define = state->type_define;
  if (!state->rova_type_define.name.empty()) {
    define.name = state->rova_type_define.name;
    define.line = state->rova_type_define.line;
    define.kind = static_cast<uint32_t>(TypeMetaType::ROVA);
    define.definition = TakeSlot(&state->rova_type_define);
  } else if (!state->enum_type_define.name.empty()) {
    define.name = state->enum_type_define.name;
    define.line = state->enum_type_define.line;
    define.kind = static_cast<uint32_t>(TypeMetaType::ENUM);
    define.definition = TakeSlot(&state->enum_type_define);
  }
}

void BuildRovaTypeDefine(ParseState* state, ProductionParts* parts) {
  RovaTypeDefine& define = state->rova_type_define;
  define.rova_type = std::move(parts->keyword);
  define.name = std::move(parts->identifier);
  // The leftmost word gives the line, so a declaration whose keyword and name stand on different
  // lines is placed at whichever comes first.
  define.line = parts->line;
  define.field_list = TakeSlot(&state->field_list);
}

void BuildEnumTypeDefine(ParseState* state, ProductionParts* parts) {
  EnumTypeDefine& define = state->enum_type_define;
  define.name = std::move(parts->identifier);
  define.line = parts->line;
  define.member_list = TakeSlot(&state->enum_member_list);
}

// Bundles the waiting attributes into one declaration placed at the line of the first. With none
// waiting it pushes nothing, so a repeated run cannot leave an empty declaration on the stack for
// a later TakeAttributes to pop.
void BuildAttributeDeclare(ParseState* state) {
  if (state->pending_attributes.empty()) return;
  AttributeDeclare declare;
  declare.line = state->pending_attributes.front().line;
  MoveAllInto(&state->pending_attributes, &declare.attributes);
  state->attribute_declares.push_back(std::move(declare));
}

void BuildAttribute(ParseState* state, ProductionParts* parts) {
  Attribute attribute;
  attribute.name = std::move(parts->keyword);
  attribute.line = parts->line;
  attribute.params = TakeSlot(&state->attribute_params);
  state->pending_attributes.push_back(std::move(attribute));
}

// Sets `present` even when the value is a default one, so that written parameters differ from
// none.
void BuildAttributeParams(ParseState* state) {
  state->attribute_params.present = true;
  state->attribute_params.value = TakeSlot(&state->attribute_param_value);
}

// An identifier wins; otherwise the integer is stored, which is 0 if the production held no
// integer.
void BuildAttributeParamValue(ParseState* state, ProductionParts* parts) {
  if (parts->has_identifier) {
    state->attribute_param_value.identifier = std::move(parts->identifier);
  } else {
    state->attribute_param_value.integer = parts->integer;
  }
}

void BuildFieldList(ParseState* state) {
  MoveAllInto(&state->pending_fields, &state->field_list.fields);
}

void BuildFieldDefine(ParseState* state, ProductionParts* parts) {
  FieldDefine field;
  // The line of a field is that of its type, and it must be read before TakeSlot resets the slot
  // on the next line.
  field.line = state->field_type_define.line;
  field.type_define = TakeSlot(&state->field_type_define);
  field.extension = TakeSlot(&state->field_type_extension);
  field.name = std::move(parts->identifier);
  field.attributes = TakeAttributes(state, *parts);
  state->pending_fields.push_back(std::move(field));
}

// A filled map key marks a map, whose two names BuildMapTypeDefine has already popped from
// field_type_names. Otherwise the name on top of that stack is the plain type.
void BuildFieldTypeDefine(ParseState* state) {
  FieldTypeDefine& define = state->field_type_define;
  if (!state->map_type_define.key.name.empty()) {
    define.is_map = true;
    define.line = state->map_type_define.line;
    define.type = TakeSlot(&state->map_type_define);
  } else if (!state->field_type_names.empty()) {
    define.is_map = false;
    define.line = state->field_type_names.back().line;
    define.type = std::move(state->field_type_names.back());
    state->field_type_names.pop_back();
  }
}

// Two flags tell the array forms apart: `[]` sets `present` here and leaves the inner value
// absent, while `[4]` also has the inner value present with length 4.
void BuildFieldTypeExtension(ParseState* state) {
  state->field_type_extension.present = true;
  state->field_type_extension.value = TakeSlot(&state->field_type_extension_value);
}

void BuildFieldTypeExtensionValue(ParseState* state, const ProductionParts& parts) {
  state->field_type_extension_value.present = true;
  state->field_type_extension_value.length = parts.integer;
}

void BuildEnumMemberList(ParseState* state) {
  MoveAllInto(&state->pending_enum_members, &state->enum_member_list.members);
}

void BuildEnumMemberDefine(ParseState* state, ProductionParts* parts) {
  EnumMemberDefine member;
  member.name = std::move(parts->identifier);
  member.line = parts->line;
  member.extension = TakeSlot(&state->enum_member_extension);
  member.attributes = TakeAttributes(state, *parts);
  state->pending_enum_members.push_back(std::move(member));
}

// The flag separates an explicit 0 from no value, which the semantic analyzer numbers from the
// member before.
void BuildEnumMemberExtension(ParseState* state, const ProductionParts& parts) {
  state->enum_member_extension.present = true;
  state->enum_member_extension.value = parts.integer;
}

// Names go on a stack instead of into a slot because a map needs two of them at once.
void BuildFieldTypeName(ParseState* state, ProductionParts* parts) {
  FieldTypeName name;
  name.name = parts->has_keyword ? std::move(parts->keyword) : std::move(parts->identifier);
  name.line = parts->line;
  state->field_type_names.push_back(std::move(name));
}

// Both names are on the stack, the value name on top of the key name.
FieldTypeName PopFieldTypeName(ParseState* state) {
  if (state->field_type_names.empty()) return FieldTypeName();
  FieldTypeName name = std::move(state->field_type_names.back());
  state->field_type_names.pop_back();
  return name;
}

// The order of the two pops is what assigns the roles: swapping them would exchange key and value.
// The map takes the line of its key.
void BuildMapTypeDefine(ParseState* state) {
  state->map_type_define.value = PopFieldTypeName(state);
  state->map_type_define.key = PopFieldTypeName(state);
  state->map_type_define.line = state->map_type_define.key.line;
}

// Actions without parts work only on slots and lists filled by productions that finished earlier;
// the others also need the words or child bits of this one. START has no work, as BuildRova has
// already filled root.
void RunAction(ParseState* state, NonTerminal non_terminal, ProductionParts* parts) {
  switch (non_terminal) {
    case NonTerminal::START: break;
    case NonTerminal::ROVA: BuildRova(state); break;
    case NonTerminal::TYPE: BuildType(state, *parts); break;
    case NonTerminal::TYPE_DEFINE: BuildTypeDefine(state); break;
    case NonTerminal::ROVA_TYPE_DEFINE: BuildRovaTypeDefine(state, parts); break;
    case NonTerminal::ENUM_TYPE_DEFINE: BuildEnumTypeDefine(state, parts); break;
    case NonTerminal::ATTRIBUTE_DECLARE: BuildAttributeDeclare(state); break;
    case NonTerminal::ATTRIBUTE: BuildAttribute(state, parts); break;
    case NonTerminal::ATTRIBUTE_PARAMS: BuildAttributeParams(state); break;
    case NonTerminal::ATTRIBUTE_PARAM_VALUE: BuildAttributeParamValue(state, parts); break;
    case NonTerminal::ROVA_FIELD_LIST: BuildFieldList(state); break;
    case NonTerminal::ROVA_FIELD_DEFINE: BuildFieldDefine(state, parts); break;
    case NonTerminal::ROVA_FIELD_TYPE_DEFINE: BuildFieldTypeDefine(state); break;
    case NonTerminal::ROVA_FIELD_TYPE_EXTENSION: BuildFieldTypeExtension(state); break;
    case NonTerminal::ROVA_FIELD_TYPE_EXTENSION_VALUE:
      BuildFieldTypeExtensionValue(state, *parts);
      break;
    case NonTerminal::ENUM_MEMBER_LIST: BuildEnumMemberList(state); break;
    case NonTerminal::ENUM_MEMBER_DEFINE: BuildEnumMemberDefine(state, parts); break;
    case NonTerminal::ENUM_MEMBER_EXTENSION: BuildEnumMemberExtension(state, *parts); break;
    case NonTerminal::ROVA_FIELD_TYPE: BuildFieldTypeName(state, parts); break;
    case NonTerminal::MAP_TYPE_DEFINE: BuildMapTypeDefine(state); break;
  }
}

}  // namespace

// Flushing after each line keeps the trace complete up to the point where a process stops
// abruptly.
void WriteTraceLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void CreateNode(ParseState* state, NonTerminal non_terminal, TokenType lookahead) {
  // The lookahead must be the one that chose the production during the parse, otherwise a
  // different set of symbols would be popped.
  const Production* production = FindProduction(non_terminal, lookahead);
  if (production == nullptr) return;
  if (state->debug) {
    WriteTraceLine(std::string(kTracePrefix) + "start creat: " + GetNonTerminalName(non_terminal) +
                   " " + GetTokenTypeName(lookahead));
  }
  ProductionParts parts = TakeProduction(state, *production);
  RunAction(state, non_terminal, &parts);
  if (state->debug) {
    WriteTraceLine(std::string(kTracePrefix) + "end creat: " + GetNonTerminalName(non_terminal));
  }
  // Pushed only after the production's own entries are gone, so that the parent's TakeChild finds
  // this node in their place.
  state->symbols.push_back(GrammarSymbol::MakeNonTerminal(non_terminal));
}

}  // namespace rova
