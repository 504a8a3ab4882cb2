/*
 * Turns a syntax tree into text from the leaves up: a node's ToString concatenates the texts of
 * its children, so one call on the root walks the whole tree. Lists go through JoinTexts and
 * variants through HeldText. Optional parts give an empty string while their `present` flag is
 * off, which lets parents append them without a test.
 */
#include "compiler/syntax_tree.h"

#include "core/type_model.h"

namespace rova {
namespace {

template <typename Node>
std::string JoinTexts(const std::vector<Node>& nodes, const char* separator) {
  std::string text;
  for (size_t i = 0; i < nodes.size(); ++i) {
    // Between nodes only, so an empty list gives an empty string and a single node no separator.
    if (i != 0) text += separator;
    text += nodes[i].ToString();
  }
  return text;
}

template <typename Variant>
std::string HeldText(const Variant& variant) {
  return std::visit([](const auto& node) { return node.ToString(); }, variant);
}

}  // namespace

std::string AttributeParamValue::ToString() const {
  return identifier.empty() ? std::to_string(integer) : identifier;
}

std::string AttributeParams::ToString() const {
  return present ? "(" + value.ToString() + ")" : std::string();
}

std::string Attribute::ToString() const { return "[" + name + "]" + params.ToString(); }

std::string AttributeDeclare::ToString() const { return JoinTexts(attributes, ","); }

std::string FieldTypeName::ToString() const { return name; }

std::string MapTypeDefine::ToString() const {
  return "map<" + key.ToString() + "," + value.ToString() + ">";
}

std::string FieldTypeDefine::ToString() const { return HeldText(type); }

std::string FieldTypeExtensionValue::ToString() const {
  return present ? std::to_string(length) : std::string();
}

// Two flags count here: present without a value gives "[]", with a value of length 4 "[4]".
std::string FieldTypeExtension::ToString() const {
  return present ? "[" + value.ToString() + "]" : std::string();
}

// The space after the attributes stays when there are none: type T, length 4 and name a give "
// T[4] a".
std::string FieldDefine::ToString() const {
  return attributes.ToString() + " " + type_define.ToString() + extension.ToString() + " " + name;
}

std::string FieldList::ToString() const { return JoinTexts(fields, "\n"); }

std::string RovaTypeDefine::ToString() const {
  return rova_type + " " + name + "\n" + field_list.ToString();
}

std::string EnumMemberExtension::ToString() const {
  return present ? "=" + std::to_string(value) : std::string();
}

std::string EnumMemberDefine::ToString() const {
  return attributes.ToString() + " " + name + extension.ToString();
}

std::string EnumMemberList::ToString() const { return JoinTexts(members, "\n"); }

std::string EnumTypeDefine::ToString() const {
  return "enum " + name + "\n" + member_list.ToString();
}

std::string TypeDefine::ToString() const {
  // A default node already holds an empty RovaTypeDefine, so the kind, not the variant, tells
  // whether there is a definition to print.
  const bool has_definition = kind == static_cast<uint32_t>(TypeMetaType::ROVA) ||
                              kind == static_cast<uint32_t>(TypeMetaType::ENUM);
  return has_definition ? HeldText(definition) : std::string();
}

std::string TypeDeclare::ToString() const {
  return attributes.ToString() + " " + type_define.ToString();
}

std::string RovaSyntaxTree::ToString() const { return JoinTexts(types, "\n\n"); }

}  // namespace rova
