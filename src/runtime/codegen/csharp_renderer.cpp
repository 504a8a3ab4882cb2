#include "codegen/csharp_renderer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "codegen/csharp_templates.h"
#include "codegen/csharp_type_names.h"
#include "codegen/template_text.h"

namespace rova {
namespace {

struct SplitName {
  std::string_view name_space;  // empty when the full name holds no "."
  std::string_view short_name;
};

SplitName SplitAtLastDot(std::string_view full_name) {
  size_t dot = full_name.rfind('.');
  if (dot == std::string_view::npos) return {{}, full_name};
  return {full_name.substr(0, dot), full_name.substr(dot + 1)};
}

std::string PropertyText(const RovaField& field, int32_t level) {
  std::string text(PropertyTemplate);
  ReplaceAll(&text, "${indent}", MakeIndent(level + 1));
  ReplaceAll(&text, "${field_type}", CSharpFieldTypeName(field.meta));
  ReplaceAll(&text, "${field_name}", field.name);
  return text;
}

std::string ClassText(const RovaMeta& meta, std::string_view short_name, int32_t level) {
  std::string properties;
  for (size_t i = 0; i < meta.fields.size(); ++i) {
    if (i != 0) properties.append(NewLine);
    properties.append(PropertyText(meta.fields[i], level));
  }
  std::string text(ClassTemplate);
  ReplaceAll(&text, "${indent}", MakeIndent(level));
  ReplaceAll(&text, "${type_name}", short_name);
  ReplaceAll(&text, "${properties}", properties);
  return text;
}

struct EnumMember {
  std::string_view name;
  uint32_t value;
};

// Members by ascending unsigned value: an implicit successor of 2147483647 is
// held as a negative int32 but belongs after every smaller value. Values of
// one enum are distinct, so the order does not depend on the map's.
std::vector<EnumMember> SortedMembers(const EnumMeta& meta) {
  std::vector<EnumMember> members;
  members.reserve(meta.members.size());
  for (const auto& [name, value] : meta.members) {
    members.push_back({name, static_cast<uint32_t>(value)});
  }
  std::stable_sort(members.begin(), members.end(),
                   [](const EnumMember& a, const EnumMember& b) { return a.value < b.value; });
  return members;
}

std::string EnumText(const EnumMeta& meta, uint32_t tag, std::string_view short_name,
                     int32_t level) {
  std::string attribute;
  if ((tag & RovaTag::FLAGS) != 0) {
    attribute = MakeIndent(level);
    attribute.append("[Flags]");
    attribute.append(NewLine);
  }
  std::string values;
  const std::string member_indent = MakeIndent(level + 1);
  bool first = true;
  for (const EnumMember& member : SortedMembers(meta)) {
    if (!first) values.append(NewLine);
    first = false;
    values.append(member_indent);
    values.append(member.name);
    values.append(" = ");
    values.append(std::to_string(member.value));
    values.append(",");
  }
  std::string text(EnumTemplate);
  ReplaceAll(&text, "${attribute}", attribute);
  ReplaceAll(&text, "${indent}", MakeIndent(level));
  ReplaceAll(&text, "${type_name}", short_name);
  ReplaceAll(&text, "${values}", values);
  return text;
}

std::string DefineText(const TypeMeta& type, std::string_view short_name, int32_t level) {
  // A compiled table holds only ROVA and ENUM entries, and each entry's union
  // holds the alternative that its kind names.
  if (type.IsEnum()) return EnumText(*type.enum_meta(), type.tag, short_name, level);
  return ClassText(*type.rova_meta(), short_name, level);
}

// No namespace block is shared: every type opens and closes its own.
std::string TypeBlock(std::string_view full_name, const TypeMeta& type) {
  const SplitName name = SplitAtLastDot(full_name);
  int32_t level = 0;
  std::string block(NewLine);
  block.append("${define}");
  if (!name.name_space.empty()) {
    block = std::string(NamespaceTemplate);
    ReplaceAll(&block, "${namespace}", name.name_space);
    level = 1;
  }
  ReplaceAll(&block, "${define}", DefineText(type, name.short_name, level));
  return block;
}

}  // namespace

void RenderTypeTable(std::string_view path, const TypeTable& table, std::string* output) {
  output->clear();
  std::string header(HeaderTemplate);
  ReplaceAll(&header, "${src_path}", path);
  output->append(header);
  output->append(NewLine);
  for (const auto& [full_name, type] : table) {
    output->append(TypeBlock(full_name, type));
    output->append(NewLine);
  }
  ReplaceAll(output, "\n", "\r\n");
}

}  // namespace rova
