// Compares the generated source of every tests/golden/*.schema with the .cs
// beside it, byte for byte. With ROVA_REGENERATE_GOLDEN set, the .cs files
// are written instead (tests/golden/regenerate.sh does that on purpose).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/csharp_generator.h"
#include "linker/builtin_meta_schema.h"

namespace rova {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

std::vector<fs::path> GoldenSchemas() {
  std::vector<fs::path> schemas;
  for (const auto& entry : fs::directory_iterator(ROVA_GOLDEN_DIR)) {
    if (entry.path().extension() == ".schema") schemas.push_back(entry.path());
  }
  std::sort(schemas.begin(), schemas.end());
  return schemas;
}

TEST(CSharpGoldenTest, EverySchemaGivesItsGoldenSource) {
  const bool regenerate = std::getenv("ROVA_REGENERATE_GOLDEN") != nullptr;
  const std::vector<fs::path> schemas = GoldenSchemas();
  ASSERT_FALSE(schemas.empty());
  for (const fs::path& schema : schemas) {
    // The file name stands as the path, so the goldens do not depend on
    // where the tree is checked out.
    const char* source = GenerateCSharpCode(schema.filename().string(), ReadFile(schema));
    ASSERT_NE(source, nullptr) << schema;
    fs::path golden = schema;
    golden.replace_extension(".cs");
    if (regenerate) {
      std::ofstream(golden, std::ios::binary) << source;
      continue;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden;
    EXPECT_EQ(std::string(source), ReadFile(golden)) << "differs from " << golden;
  }
}

// The meta schema's golden input is a copy; keep it from drifting.
TEST(CSharpGoldenTest, MetaSchemaCopyIsTheBuiltinText) {
  EXPECT_EQ(ReadFile(fs::path(ROVA_GOLDEN_DIR) / "builtin_meta.schema"),
            std::string(BuiltinMetaSchema));
}

}  // namespace
}  // namespace rova
