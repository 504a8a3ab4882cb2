#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/syntax_tree.h"
#include "core/status.h"
#include "core/type_model.h"

namespace rova {

// Checks the rules of the schema language over one syntax tree and turns
// every declaration into a TypeMeta, plus a container type for every config.
// The first broken rule ends the analysis (code 4, column 0). Fills only what
// the text says by itself: ids, offsets and the sizes of non-keyword fields
// are Link's.
class RovaSemanticAnalyzer {
 public:
  bool Analyze(std::string_view source_path, const RovaSyntaxTree& tree);
  const TypeTable& GetTypeTable() const { return type_table; }
  TypeTable& GetTypeTable() { return type_table; }
  const Status& GetStatus() const { return status; }

 private:
  bool BuildTypeMetas(const std::vector<TypeDeclare>& types);
  bool BuildTypeMeta(const TypeDeclare& declare, TypeMeta* meta);
  bool CollectTags(const AttributeDeclare& attributes, uint32_t* tag);
  bool BuildEnumMeta(const EnumTypeDefine& define, EnumMeta* meta);
  bool BuildRovaMeta(const RovaTypeDefine& define, RovaMeta* meta);
  bool BuildField(const FieldDefine& define, RovaType declaring_kind, RovaField* field);
  bool AddConfigContainer(const TypeMeta& config, uint32_t line);

  bool ReportDuplicateSymbol(uint32_t line, std::string_view name);
  bool ReportIllegalTag(uint32_t line);
  bool ReportIllegalIdentifier(uint32_t line, std::string_view name);
  bool ReportDuplicateEnumValue(uint32_t line, std::string_view name, uint32_t value);
  bool ReportMapArray(uint32_t line, std::string_view name);
  bool Report(uint32_t line, std::string message);

  std::string path;
  TypeTable type_table;
  Status status;
};

}  // namespace rova
