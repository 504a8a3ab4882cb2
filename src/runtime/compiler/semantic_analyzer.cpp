/*
 * Checks the declarations in source order and enters each into the type table in the same pass.
 * Analyze passes the tree to BuildTypeMetas, which has BuildTypeMeta check and fill one entry,
 * tests its final name against the table and adds a container after each config. A name that is
 * not a built-in keyword is kept as text and is not looked up here, so a type may refer to one
 * declared later. A failed check writes the status and returns false, which every caller passes up
 * at once. Table and status are not cleared on entry, so an analyzer serves one text.
 */
#include "compiler/semantic_analyzer.h"

#include <unordered_set>
#include <utility>

namespace rova {
namespace {

// A config written as Item enters the table as "Config.Item", and its container as
// "Config.ItemMap" or "Config.ItemArray".
constexpr std::string_view kConfigPrefix = "Config.";
constexpr std::string_view kContainerFieldName = "Values";

// Attribute bits a type may carry, by its kind.
constexpr uint32_t kEnumTypeTags = RovaTag::BUILT_IN | RovaTag::FLAGS;

// The result is a mask of permitted bits. A kind not listed permits none, so any attribute on it
// is refused.
uint32_t AllowedRovaTypeTags(RovaType kind) {
  switch (kind) {
    case RovaType::COMPONENT: return RovaTag::BUILT_IN | RovaTag::SINGLETON;
    case RovaType::STRUCT:
    case RovaType::TUPLE:
    case RovaType::CONFIG: return RovaTag::BUILT_IN;
    default: return RovaTag::NONE;
  }
}

// Attribute bits a field may carry, by the kind of its type; fields of
// components and tuples are not checked.
bool FieldTagsAllowed(RovaType declaring_kind, uint32_t tag) {
  switch (declaring_kind) {
    // Clearing the permitted bits leaves the forbidden ones: READ_ONLY with KEY on a struct field
    // leaves KEY, so the field is refused.
    case RovaType::STRUCT: return (tag & ~RovaTag::READ_ONLY) == 0;
    case RovaType::CONFIG: return (tag & ~(RovaTag::READ_ONLY | RovaTag::KEY)) == 0;
    default: return true;
  }
}

// Applied to enum members and fields, not to the names of types.
bool HasDot(std::string_view name) { return name.find('.') != std::string_view::npos; }

// An element, key or value keeps only its code, and its name when it refers
// to another type.
void SetElement(const FieldTypeName& name, RovaFieldType* type, std::string* extern_name) {
  *type = ParseFieldTypeKeyword(name.name);
  if (*type == RovaFieldType::OBJECT) *extern_name = name.name;
}

// A keyword yields the ready-made built-in description. Any other name becomes an OBJECT that
// carries the name for linking.
RovaFieldMeta MakeNamedFieldMeta(const FieldTypeName& name) {
  const RovaFieldType code = ParseFieldTypeKeyword(name.name);
  if (code != RovaFieldType::OBJECT) return GetBuiltinFieldMeta(code);
  RovaFieldMeta meta;
  meta.type = RovaFieldType::OBJECT;
  meta.extern_name = name.name;
  return meta;
}

// The element pair describes the key and the element2 pair the value; container maps use the same
// layout.
RovaFieldMeta MakeMapFieldMeta(const MapTypeDefine& map) {
  RovaFieldMeta meta;
  meta.type = RovaFieldType::MAP;
  SetElement(map.key, &meta.element_type, &meta.element_extern_name);
  SetElement(map.value, &meta.element2_type, &meta.element2_extern_name);
  return meta;
}

// The presence of a length, not its size, picks the kind: `[4]` gives FIXED_ARRAY with length 4,
// `[]` gives ARRAY with length 0.
RovaFieldMeta MakeArrayFieldMeta(const FieldTypeName& element,
                                 const FieldTypeExtensionValue& length) {
  RovaFieldMeta meta;
  meta.type = length.present ? RovaFieldType::FIXED_ARRAY : RovaFieldType::ARRAY;
  meta.length = length.present ? length.length : 0;
  SetElement(element, &meta.element_type, &meta.element_extern_name);
  return meta;
}

// The field "Values" of a config's container: a map keyed by the first KEY
// field when there is one, else an array of the config's objects.
RovaFieldMeta MakeContainerFieldMeta(const TypeMeta& config, const RovaField* key_field) {
  RovaFieldMeta meta;
  if (key_field != nullptr) {
    meta.type = RovaFieldType::MAP;
    meta.element_type = key_field->meta.type;
    // Kept so that a key whose type is another declared type can still be linked.
    meta.element_extern_name = key_field->meta.extern_name;
    meta.element2_type = RovaFieldType::OBJECT;
    meta.element2_extern_name = config.name;
  } else {
    meta.type = RovaFieldType::ARRAY;
    meta.element_type = RovaFieldType::OBJECT;
    meta.element_extern_name = config.name;
  }
  return meta;
}

const RovaField* FindKeyField(const RovaMeta& meta) {
  for (const RovaField& field : meta.fields) {
    if ((field.tag & RovaTag::KEY) != 0) return &field;
  }
  return nullptr;
}

}  // namespace

bool RovaSemanticAnalyzer::Analyze(std::string_view source_path, const RovaSyntaxTree& tree) {
  path = std::string(source_path);
  return BuildTypeMetas(tree.types) && status.IsOk();
}

bool RovaSemanticAnalyzer::BuildTypeMetas(const std::vector<TypeDeclare>& types) {
  for (const TypeDeclare& declare : types) {
    TypeMeta meta;
    if (!BuildTypeMeta(declare, &meta)) return false;
    // The test uses the final name, prefix included, so a config and a struct both written Item do
    // not collide.
    if (type_table.count(meta.name) != 0) return ReportDuplicateSymbol(declare.line, meta.name);
    const bool is_config = meta.IsRova() && meta.rova_meta()->type == RovaType::CONFIG;
    // Copied first because the same emplace call moves meta away.
    std::string name = meta.name;
    const TypeMeta& entered = type_table.emplace(std::move(name), std::move(meta)).first->second;
    // The container enters before the next declaration, so a later type of
    // the same name collides with it.
    if (is_config && !AddConfigContainer(entered, declare.line)) return false;
  }
  return true;
}

// The order of the steps decides which error is reported: a repeated attribute first, then a fault
// in a member or field, then an attribute this kind of type may not carry. The caller enters meta
// into the table only on success, so a partly filled one is simply dropped.
bool RovaSemanticAnalyzer::BuildTypeMeta(const TypeDeclare& declare, TypeMeta* meta) {
  if (!CollectTags(declare.attributes, &meta->tag)) return false;
  const TypeDefine& define = declare.type_define;
  meta->type = static_cast<TypeMetaType>(define.kind);
  meta->name = define.name;
  uint32_t allowed_tags = RovaTag::NONE;
  if (const auto* enum_define = std::get_if<EnumTypeDefine>(&define.definition);
      enum_define != nullptr && meta->IsEnum()) {
    // The enum description has to be in place before enum_meta() hands out a pointer to it.
    meta->meta = EnumMeta();
    if (!BuildEnumMeta(*enum_define, meta->enum_meta())) return false;
    allowed_tags = kEnumTypeTags;
  } else if (const auto* rova_define = std::get_if<RovaTypeDefine>(&define.definition);
             rova_define != nullptr && meta->IsRova()) {
    RovaMeta* rova_meta = meta->rova_meta();
    if (!BuildRovaMeta(*rova_define, rova_meta)) return false;
    allowed_tags = AllowedRovaTypeTags(rova_meta->type);
    // The prefix goes on here, before the duplicate test and before the container derives its own
    // name from it.
    if (rova_meta->type == RovaType::CONFIG) meta->name = std::string(kConfigPrefix) + meta->name;
  }
  // Judged only after every member or field passed its checks.
  if ((meta->tag & ~allowed_tags) != 0) return ReportIllegalTag(declare.attributes.line);
  meta->src_path = path;
  meta->defined_line = declare.line;
  return true;
}

// Gathers the attributes into one bit mask. A bit that is already set means a repeated attribute,
// reported at the line of the repeat.
bool RovaSemanticAnalyzer::CollectTags(const AttributeDeclare& attributes, uint32_t* tag) {
  *tag = RovaTag::NONE;
  for (const Attribute& attribute : attributes.attributes) {
    const uint32_t bit = ParseTagKeyword(attribute.name);
    if ((*tag & bit) != 0) return ReportDuplicateSymbol(attribute.line, attribute.name);
    *tag |= bit;
  }
  return true;
}

bool RovaSemanticAnalyzer::BuildEnumMeta(const EnumTypeDefine& define, EnumMeta* meta) {
  std::unordered_set<uint32_t> values;
  uint32_t previous = 0xFFFFFFFFu;  // so the first implicit value is 0
  for (const EnumMemberDefine& member : define.member_list.members) {
    // Enum members accept no attribute at all.
    if (!member.attributes.attributes.empty()) return ReportIllegalTag(member.attributes.line);
    if (HasDot(member.name)) return ReportIllegalIdentifier(member.line, member.name);
    if (meta->members.count(member.name) != 0) {
      return ReportDuplicateSymbol(member.line, member.name);
    }
    // Members A, B = 5, C receive 0, 5 and 6.
    const uint32_t value = member.extension.present ? member.extension.value : previous + 1;
    // Explicit and implicit values share one set: with A = 1, B = 0, C the last member gets 0 + 1
    // = 1 and is refused because A holds it.
    if (!values.insert(value).second) {
      return ReportDuplicateEnumValue(member.line, member.name, value);
    }
    meta->members.emplace(member.name, static_cast<int32_t>(value));
    previous = value;
  }
  return true;
}

bool RovaSemanticAnalyzer::BuildRovaMeta(const RovaTypeDefine& define, RovaMeta* meta) {
  meta->type = ParseRovaTypeKeyword(define.rova_type);
  const std::vector<FieldDefine>& fields = define.field_list.fields;
  meta->fields.reserve(fields.size());
  for (const FieldDefine& field_define : fields) {
    if (meta->field_index_map.count(field_define.name) != 0) {
      return ReportDuplicateSymbol(field_define.line, field_define.name);
    }
    if (HasDot(field_define.name)) {
      return ReportIllegalIdentifier(field_define.line, field_define.name);
    }
    // The field is added first and filled in place. If that fails, the unfinished entry goes away
    // with the whole type.
    meta->fields.emplace_back();
    if (!BuildField(field_define, meta->type, &meta->fields.back())) return false;
    // The new field is already in the vector, so its index is size - 1; the first field gets 0.
    meta->field_index_map.emplace(field_define.name,
                                  static_cast<int32_t>(meta->fields.size() - 1));
  }
  return true;
}

bool RovaSemanticAnalyzer::BuildField(const FieldDefine& define, RovaType declaring_kind,
                                      RovaField* field) {
  if (!CollectTags(define.attributes, &field->tag)) return false;
  // Tested before the type is looked at, so a forbidden attribute is reported ahead of an array of
  // maps.
  if (!FieldTagsAllowed(declaring_kind, field->tag)) {
    return ReportIllegalTag(define.attributes.line);
  }
  field->name = define.name;
  field->defined_line = define.line;
  const FieldTypeDefine& type = define.type_define;
  // The extension comes first because it changes what the name means: with it the name is the
  // element of an array, without it the type of the field itself.
  if (define.extension.present) {
    // The type model has arrays of single types only.
    const auto* element = std::get_if<FieldTypeName>(&type.type);
    if (type.is_map || element == nullptr) return ReportMapArray(define.line, define.name);
    field->meta = MakeArrayFieldMeta(*element, define.extension.value);
  } else if (const auto* map = std::get_if<MapTypeDefine>(&type.type); type.is_map && map) {
    field->meta = MakeMapFieldMeta(*map);
  } else if (const auto* name = std::get_if<FieldTypeName>(&type.type)) {
    field->meta = MakeNamedFieldMeta(*name);
  }
  return true;
}

// Builds a struct with the single field "Values" for a config already in the table. Everything
// needed from config and key_field is read before the container is inserted into that same table.
bool RovaSemanticAnalyzer::AddConfigContainer(const TypeMeta& config, uint32_t line) {
  const RovaField* key_field = FindKeyField(*config.rova_meta());
  TypeMeta container;
  container.type = TypeMetaType::ROVA;
  container.name = config.name + (key_field != nullptr ? "Map" : "Array");
  container.src_path = path;
  container.defined_line = line;
  RovaField values;
  values.name = std::string(kContainerFieldName);
  values.defined_line = line;
  values.meta = MakeContainerFieldMeta(config, key_field);
  RovaMeta* meta = container.rova_meta();
  meta->type = RovaType::STRUCT;
  meta->fields.push_back(std::move(values));
  meta->field_index_map.emplace(std::string(kContainerFieldName), 0);
  // A config ItemMap followed by a config Item with a KEY field fails here, since both lead to
  // "Config.ItemMap". The error carries the container's name and the line of the config being
  // added.
  if (type_table.count(container.name) != 0) return ReportDuplicateSymbol(line, container.name);
  std::string name = container.name;
  type_table.emplace(std::move(name), std::move(container));
  return true;
}

// Like the other reports, it returns false so that a check can report and leave in one statement.
bool RovaSemanticAnalyzer::ReportDuplicateSymbol(uint32_t line, std::string_view name) {
  return Report(line, "duplicate symbol: '" + std::string(name) + "'");
}

bool RovaSemanticAnalyzer::ReportIllegalTag(uint32_t line) {
  return Report(line, "illegal tag error");
}

bool RovaSemanticAnalyzer::ReportIllegalIdentifier(uint32_t line, std::string_view name) {
  return Report(line, "illegal identifier name: '" + std::string(name) + "'");
}

bool RovaSemanticAnalyzer::ReportDuplicateEnumValue(uint32_t line, std::string_view name,
                                                    uint32_t value) {
  return Report(line, "defined duplicate enum value: '" + std::string(name) +
                          "' = " + std::to_string(value));
}

bool RovaSemanticAnalyzer::ReportMapArray(uint32_t line, std::string_view name) {
  return Report(line, "illegal array of map: '" + std::string(name) +
                          "' (a map type cannot take [] or [N])");
}

// Every report replaces the whole status and ends the analysis.
bool RovaSemanticAnalyzer::Report(uint32_t line, std::string message) {
  status.code = 4;
  status.path = path;
  status.line = line;
  // The tree builder keeps only the line of a token, so there is no column to give.
  status.column = 0;
  status.message = std::move(message);
  return false;
}

}  // namespace rova
