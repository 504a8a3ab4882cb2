#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/depth_first_search.hpp>
#include <boost/graph/topological_sort.hpp>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "core/value.h"
#include "linker/builtin_meta_schema.h"

namespace rova {
namespace {

using ReferenceGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;
using Vertex = boost::graph_traits<ReferenceGraph>::vertex_descriptor;

constexpr std::string_view kObjectTypeName = "RovaRT.Object";
constexpr uint32_t kObjectTypeId = 64;
// How many types deep instances may nest, the outermost counted.
constexpr uint32_t kMaxNestingDepth = 1000;

// Records the last back edge the search meets; the search goes on to the end.
class CycleDetector : public boost::default_dfs_visitor {
 public:
  CycleDetector(bool& has_cycle, Vertex& source, Vertex& target)
      : has_cycle_(has_cycle), source_(source), target_(target) {}

  template <typename Edge, typename Graph>
  void back_edge(Edge edge, const Graph& graph) const {
    has_cycle_ = true;
    source_ = boost::source(edge, graph);
    target_ = boost::target(edge, graph);
  }

 private:
  bool& has_cycle_;
  Vertex& source_;
  Vertex& target_;
};

// One vertex per registry entry, numbered in the registry's iteration order;
// every pass of one link walks `names` so that it sees that same order.
struct LinkGraph {
  ReferenceGraph graph;
  std::vector<std::string> names;
  HashMap<std::string, Vertex> vertices;
};

RovaType KindOf(const TypeMeta& meta) {
  const RovaMeta* rova = meta.rova_meta();
  return meta.IsRova() && rova != nullptr ? rova->type : RovaType::UNKNOWN;
}

bool NamesEnum(const RovaRuntime& runtime, std::string_view name) {
  return runtime.GetTypeMeta(name).IsEnum();
}

bool NamesKind(const RovaRuntime& runtime, std::string_view name, RovaType kind) {
  return KindOf(runtime.GetTypeMeta(name)) == kind;
}

// The names a field refers to: the OBJECT field itself, its array or
// fixed-array element or map key, and its map value.
std::vector<std::string_view> ReferencedNames(const RovaFieldMeta& meta) {
  std::vector<std::string_view> names;
  if (meta.type == RovaFieldType::OBJECT) names.push_back(meta.extern_name);
  if (meta.element_type == RovaFieldType::OBJECT) names.push_back(meta.element_extern_name);
  if (meta.element2_type == RovaFieldType::OBJECT) names.push_back(meta.element2_extern_name);
  return names;
}

void Merge(RovaRuntime& runtime) {
  for (const auto& [path, table] : runtime.source_tables) {
    for (const auto& [name, meta] : table) {
      auto it = runtime.type_registry.find(name);
      if (it != runtime.type_registry.end()) {
        runtime.AddDuplicateTypeError(path, meta.defined_line, name);
        it->second = meta;
      } else {
        runtime.type_registry.emplace(name, meta);
      }
    }
  }
}

void AddVertices(const RovaRuntime& runtime, LinkGraph& link_graph) {
  for (const auto& entry : runtime.type_registry) {
    link_graph.vertices.emplace(entry.first, link_graph.names.size());
    link_graph.names.push_back(entry.first);
    boost::add_vertex(link_graph.graph);
  }
}

// STRUCT, COMPONENT and CONFIG types may refer to enums and to STRUCT and
// CONFIG types only.
bool IsLegalReference(const TypeMeta& referenced) {
  const RovaType kind = KindOf(referenced);
  return referenced.IsEnum() || kind == RovaType::STRUCT || kind == RovaType::CONFIG;
}

bool IsLegalTupleField(const RovaRuntime& runtime, const RovaFieldMeta& meta) {
  return meta.type == RovaFieldType::OBJECT &&
         NamesKind(runtime, meta.extern_name, RovaType::COMPONENT);
}

bool IsLegalConfigField(const RovaRuntime& runtime, const RovaField& field) {
  const RovaFieldMeta& meta = field.meta;
  auto names_enum_or_config = [&](std::string_view name) {
    return NamesEnum(runtime, name) || NamesKind(runtime, name, RovaType::CONFIG);
  };
  bool legal = false;
  switch (meta.type) {
    case RovaFieldType::INT:
    case RovaFieldType::STRING: legal = true; break;
    case RovaFieldType::OBJECT: legal = names_enum_or_config(meta.extern_name); break;
    case RovaFieldType::ARRAY:
      legal = meta.element_type == RovaFieldType::INT ||
              meta.element_type == RovaFieldType::STRING ||
              (meta.element_type == RovaFieldType::OBJECT &&
               names_enum_or_config(meta.element_extern_name));
      break;
    default: break;
  }
  if (legal && (field.tag & RovaTag::KEY) != 0) {
    legal = meta.type == RovaFieldType::INT || meta.type == RovaFieldType::STRING ||
            (meta.type == RovaFieldType::OBJECT && NamesEnum(runtime, meta.extern_name));
  }
  return legal;
}

void CheckField(RovaRuntime& runtime, LinkGraph& link_graph, Vertex vertex, const TypeMeta& owner,
                const RovaField& field) {
  const RovaType kind = KindOf(owner);
  for (std::string_view name : ReferencedNames(field.meta)) {
    if (!runtime.HasType(name)) {
      runtime.AddTypeNotFoundError(owner.src_path, field.defined_line, name);
      continue;
    }
    const TypeMeta& referenced = runtime.GetTypeMeta(name);
    boost::add_edge(vertex, link_graph.vertices.at(referenced.name), link_graph.graph);
    if (kind != RovaType::TUPLE && !IsLegalReference(referenced)) {
      runtime.AddIllegalTypeError(owner.src_path, field.defined_line, field.name);
    }
  }
  const bool illegal = (kind == RovaType::TUPLE && !IsLegalTupleField(runtime, field.meta)) ||
                       (kind == RovaType::CONFIG && !IsLegalConfigField(runtime, field));
  if (illegal) runtime.AddIllegalTypeError(owner.src_path, field.defined_line, field.name);
}

void CheckReferences(RovaRuntime& runtime, LinkGraph& link_graph) {
  for (Vertex vertex = 0; vertex < link_graph.names.size(); ++vertex) {
    const TypeMeta& owner = runtime.type_registry.at(link_graph.names[vertex]);
    if (!owner.IsRova()) continue;
    for (const RovaField& field : owner.rova_meta()->fields) {
      CheckField(runtime, link_graph, vertex, owner, field);
    }
  }
}

void CheckCycles(RovaRuntime& runtime, const LinkGraph& link_graph) {
  if (link_graph.names.empty()) return;
  bool has_cycle = false;
  Vertex source = 0;
  Vertex target = 0;
  boost::depth_first_search(link_graph.graph,
                            boost::visitor(CycleDetector(has_cycle, source, target)));
  if (!has_cycle) return;
  const std::string& a = link_graph.names[source];
  runtime.AddCycleError(runtime.GetTypeMeta(a).src_path, a, link_graph.names[target]);
}

void DropEverything(RovaRuntime& runtime) {
  runtime.source_tables.clear();
  runtime.type_registry.clear();
  runtime.type_names_by_id.clear();
}

void AssignId(RovaRuntime& runtime, TypeMeta& meta) {
  if (meta.name == kObjectTypeName) {
    meta.id = kObjectTypeId;
  } else {
    meta.id = runtime.next_type_id++;
  }
  runtime.type_names_by_id[meta.id] = meta.name;
}

// Bytes of one element of a fixed array of named elements.
uint64_t NamedElementSize(const TypeMeta& element) {
  if (element.IsRova()) return static_cast<uint32_t>(element.rova_meta()->size);
  return element.IsEnum() ? 4 : 0;
}

// Sets the field's size, referenced id and enum conversion; answers the size.
uint64_t LayOutField(const RovaRuntime& runtime, RovaFieldMeta& meta) {
  switch (meta.type) {
    case RovaFieldType::OBJECT: {
      const TypeMeta& referenced = runtime.GetTypeMeta(meta.extern_name);
      meta.id = referenced.id;
      if (referenced.IsEnum()) meta.type = RovaFieldType::ENUM;
      return meta.size = 8;
    }
    case RovaFieldType::FIXED_ARRAY: {
      uint64_t element_size = GetBuiltinFieldMeta(meta.element_type).size;
      if (meta.element_type == RovaFieldType::OBJECT) {
        const TypeMeta& element = runtime.GetTypeMeta(meta.element_extern_name);
        element_size = NamedElementSize(element);
        meta.id = element.id;
        if (element.IsEnum()) meta.element_type = RovaFieldType::ENUM;
      }
      return meta.size = uint64_t{meta.length} * element_size;
    }
    case RovaFieldType::ARRAY:
      if (meta.element_type == RovaFieldType::OBJECT) {
        const TypeMeta& element = runtime.GetTypeMeta(meta.element_extern_name);
        meta.id = element.id;
        if (element.IsEnum()) meta.element_type = RovaFieldType::ENUM;
      }
      return meta.size = 8;
    case RovaFieldType::MAP:
      if (meta.element_type == RovaFieldType::OBJECT &&
          NamesEnum(runtime, meta.element_extern_name)) {
        meta.element_type = RovaFieldType::ENUM;
      }
      if (meta.element2_type == RovaFieldType::OBJECT) {
        const TypeMeta& value = runtime.GetTypeMeta(meta.element2_extern_name);
        meta.id = value.id;
        if (value.IsEnum()) meta.element2_type = RovaFieldType::ENUM;
      }
      return meta.size = 8;
    default: return meta.size = GetBuiltinFieldMeta(meta.type).size;
  }
}

// Packs the fields in declaration order. The layout must fit 32 bits: a type
// whose fields would wrap the sum is refused on the first field that does not
// fit, since a wrapped offset would place fields outside the data block.
void LayOutType(RovaRuntime& runtime, TypeMeta& meta) {
  RovaMeta& rova = *meta.rova_meta();
  uint64_t offset = 0;
  for (RovaField& field : rova.fields) {
    const uint64_t size = LayOutField(runtime, field.meta);
    if (offset + size > std::numeric_limits<uint32_t>::max()) {
      runtime.AddIllegalTypeError(meta.src_path, field.defined_line, field.name);
      rova.size = 0;
      return;
    }
    field.offset = offset;
    offset += size;
  }
  rova.size = offset;
}

// The field of a type through which its instances nest one level too deep.
void ReportTooDeep(RovaRuntime& runtime, const LinkGraph& link_graph,
                   const std::vector<uint32_t>& depths, const TypeMeta& owner) {
  for (const RovaField& field : owner.rova_meta()->fields) {
    for (std::string_view name : ReferencedNames(field.meta)) {
      const Vertex referenced = link_graph.vertices.at(runtime.GetTypeMeta(name).name);
      if (depths[referenced] == kMaxNestingDepth) {
        runtime.AddIllegalTypeError(owner.src_path, field.defined_line, field.name);
        return;
      }
    }
  }
}

// Instances nest as deep as the longest chain of references from their type,
// and construction, both writers and both readers recurse once per level on
// the caller's stack. A chain longer than the bound is refused with error 3
// on the field where it first goes too deep, rather than overflow the stack.
void CheckNestingDepth(RovaRuntime& runtime, const LinkGraph& link_graph,
                       const std::vector<Vertex>& order) {
  std::vector<uint32_t> depths(link_graph.names.size(), 1);
  for (Vertex vertex : order) {  // referenced types come first
    for (auto [edge, end] = boost::out_edges(vertex, link_graph.graph); edge != end; ++edge) {
      const uint32_t below = depths[boost::target(*edge, link_graph.graph)];
      depths[vertex] = std::max(depths[vertex], std::min(below, kMaxNestingDepth) + 1);
    }
    if (depths[vertex] == kMaxNestingDepth + 1) {
      ReportTooDeep(runtime, link_graph, depths, runtime.type_registry.at(link_graph.names[vertex]));
    }
  }
}

void AssignIdsAndLayOut(RovaRuntime& runtime, const LinkGraph& link_graph) {
  std::vector<Vertex> order;
  order.reserve(link_graph.names.size());
  boost::topological_sort(link_graph.graph, std::back_inserter(order));
  CheckNestingDepth(runtime, link_graph, order);
  for (Vertex vertex : order) {
    TypeMeta& meta = runtime.GetTypeMetaForUpdate(link_graph.names[vertex]);
    AssignId(runtime, meta);
    if (meta.IsRova()) LayOutType(runtime, meta);
  }
}

void RedrawIntValueMask() {
  std::random_device random_source;
  std::mt19937 generator(random_source());
  IntValueMask = static_cast<uint32_t>(generator());
}

}  // namespace

bool RovaRuntime::Link() {
  AbandonAllInstances();
  type_registry.clear();
  ++registry_generation;
  type_names_by_id.clear();
  next_type_id = kFirstTypeId;
  meta_data_object = 0;

  Load(kBuiltinSourcePath, BuiltinMetaSchema);
  Merge(*this);
  // From here on the registry holds the same types until the next Link or
  // Clear; a lookup remembered before now is forgotten.
  ++registry_generation;
  LinkGraph link_graph;
  AddVertices(*this, link_graph);
  CheckReferences(*this, link_graph);
  CheckCycles(*this, link_graph);
  if (link_errors.empty()) AssignIdsAndLayOut(*this, link_graph);
  // Errors left by earlier links count too; only Clear empties the list.
  if (!link_errors.empty()) {
    DropEverything(*this);
    ++registry_generation;
    next_type_id = kFirstTypeId;
    return false;
  }
  RedrawIntValueMask();
  BuildMetaDataObject();
  return true;
}

}  // namespace rova
