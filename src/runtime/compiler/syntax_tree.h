#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace rova {

// A node of the syntax tree of one schema text. Nodes are values: held by
// value as their own class, copied deep, never owned through this base,
// which is why it has no virtual destructor.
class SyntaxNode {
 public:
  // Schema-like text for diagnostics; no compiler stage reads it.
  virtual std::string ToString() const = 0;

  uint32_t line = 0;  // 1-based; 0 when the node has no line of its own

 protected:
  SyntaxNode() = default;
  SyntaxNode(const SyntaxNode&) = default;
  SyntaxNode(SyntaxNode&&) = default;
  SyntaxNode& operator=(const SyntaxNode&) = default;
  SyntaxNode& operator=(SyntaxNode&&) = default;
  ~SyntaxNode() = default;
};

// Identifier or integer in the parentheses of an attribute; an empty
// identifier stands for the integer.
class AttributeParamValue final : public SyntaxNode {
 public:
  std::string ToString() const override;
  std::string identifier;
  uint32_t integer = 0;
};

class AttributeParams final : public SyntaxNode {
 public:
  std::string ToString() const override;
  bool present = false;
  AttributeParamValue value;
};

class Attribute final : public SyntaxNode {
 public:
  std::string ToString() const override;
  std::string name;  // one of the attribute keywords
  AttributeParams params;
};

class AttributeDeclare final : public SyntaxNode {
 public:
  std::string ToString() const override;
  std::vector<Attribute> attributes;
};

class FieldTypeName final : public SyntaxNode {
 public:
  std::string ToString() const override;
  std::string name;  // a type keyword or a type name
};

class MapTypeDefine final : public SyntaxNode {
 public:
  std::string ToString() const override;
  FieldTypeName key;
  FieldTypeName value;
};

class FieldTypeDefine final : public SyntaxNode {
 public:
  std::string ToString() const override;
  bool is_map = false;  // true exactly when `type` holds the MapTypeDefine
  std::variant<FieldTypeName, MapTypeDefine> type;
};

class FieldTypeExtensionValue final : public SyntaxNode {
 public:
  std::string ToString() const override;
  bool present = false;
  uint32_t length = 0;
};

class FieldTypeExtension final : public SyntaxNode {
 public:
  std::string ToString() const override;
  bool present = false;
  FieldTypeExtensionValue value;
};

class FieldDefine final : public SyntaxNode {
 public:
  std::string ToString() const override;
  FieldTypeDefine type_define;
  FieldTypeExtension extension;
  std::string name;
  AttributeDeclare attributes;
};

class FieldList final : public SyntaxNode {
 public:
  std::string ToString() const override;
  std::vector<FieldDefine> fields;
};

class RovaTypeDefine final : public SyntaxNode {
 public:
  std::string ToString() const override;
  std::string rova_type;  // "struct", "component", "tuple" or "config"
  std::string name;
  FieldList field_list;
};

class EnumMemberExtension final : public SyntaxNode {
 public:
  std::string ToString() const override;
  bool present = false;
  uint32_t value = 0;
};

class EnumMemberDefine final : public SyntaxNode {
 public:
  std::string ToString() const override;
  std::string name;
  EnumMemberExtension extension;
  AttributeDeclare attributes;
};

class EnumMemberList final : public SyntaxNode {
 public:
  std::string ToString() const override;
  std::vector<EnumMemberDefine> members;
};

class EnumTypeDefine final : public SyntaxNode {
 public:
  std::string ToString() const override;
  std::string name;
  EnumMemberList member_list;
};

// Invariant: kind ROVA holds the RovaTypeDefine, kind ENUM the EnumTypeDefine,
// and `name` and `line` equal those of the held definition.
class TypeDefine final : public SyntaxNode {
 public:
  std::string ToString() const override;
  uint32_t kind = 0;  // TypeMetaType code
  std::string name;
  std::variant<RovaTypeDefine, EnumTypeDefine> definition;
};

class TypeDeclare final : public SyntaxNode {
 public:
  std::string ToString() const override;
  AttributeDeclare attributes;
  TypeDefine type_define;
};

class RovaSyntaxTree final : public SyntaxNode {
 public:
  std::string ToString() const override;
  std::vector<TypeDeclare> types;  // in source order
};

}  // namespace rova
