/*
 * Tests the C# generator directly, below the C interface, comparing its output with text built by
 * the helpers CSharpHeader, CSharpProperty and CrLfLines. GenerateCSharpCode returns a pointer
 * into the thread's result string, or null after logging one error. The fixture therefore captures
 * log lines for each test, and Generate copies the result into a string of its own.
 */
#include "codegen/csharp_generator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/csharp_test_support.h"
#include "core/log.h"
#include "core/thread_results.h"
#include "linker/builtin_meta_schema.h"

namespace rova {
namespace {

struct LogLine {
  int32_t level;
  std::string text;
};

// The log callback is a plain function and cannot carry state, so its lines go to this shared
// list, which SetUp empties.
std::vector<LogLine>& CapturedLines() {
  static std::vector<LogLine> lines;
  return lines;
}

void Capture(int32_t level, const char* text) { CapturedLines().push_back({level, text}); }

class CSharpGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CapturedLines().clear();
    SetLogCallback(Capture);
  }
  // Puts logging back so that later tests in the process do not write to the captured list.
  void TearDown() override { SetLogCallback(nullptr); }

  // The generated text, or "<null>" when generation failed.
  static std::string Generate(const std::string& text, const std::string& path = "t.schema") {
    const char* source = GenerateCSharpCode(path, text);
    // The copy matters: two calls on one thread share the result string, so comparing raw pointers
    // would compare the text with itself.
    return source == nullptr ? "<null>" : source;
  }
};

// Moves on by one character after a match, so overlapping matches are counted too: "aa" occurs
// twice in "aaa".
size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(CSharpGeneratorTest, ReturnsTheThreadsResultString) {
  const char* source = GenerateCSharpCode("t.schema", "struct A { int x; }");
  ASSERT_NE(source, nullptr);
  // The address itself is compared: the caller gets the thread's own string, does not free it, and
  // must expect the next call to replace it.
  EXPECT_EQ(source, CSharpResult().c_str());
  EXPECT_TRUE(CapturedLines().empty());
}

TEST_F(CSharpGeneratorTest, EmptyAndCommentOnlyTextsGiveTheHeaderAlone) {
  for (const char* text : {"", "# nothing here\n", "  \r\n\t# only a comment"}) {
    EXPECT_EQ(Generate(text), CSharpHeader("t.schema") + "\r\n") << text;
  }
}

TEST_F(CSharpGeneratorTest, CompileFailureLogsOneErrorAndLeavesTheResultEmpty) {
  // Positions count from 1: "struct A { } " is 13 characters long, so the "$" after it is at
  // column 14. The duplicate field is reported by line alone. The path with "%s" must appear
  // unchanged in the log.
  const struct {
    const char* path;
    const char* text;
    const char* logged;  // null: only the path prefix is checked
  } cases[] = {
      {"bad.schema", "struct A { } $", "bad.schema:1:14: undefined char: $"},
      {"100%s.schema", "struct A { } -", "100%s.schema:1:14: undefined char: -"},
      {"bad.schema", "\xEF\xBB\xBF", "bad.schema:1:1: undefined char: \xEF\xBB\xBF"},
      {"bad.schema", "struct A {\n int a;\n int a;\n}", "bad.schema:3: duplicate symbol: 'a'"},
      {"bad.schema", "struct A { int x }", nullptr},
      {"bad.schema", "enum E { A }", nullptr},
  };
  for (const auto& c : cases) {
    // Fills the result string first; otherwise the check that a failure leaves it empty would pass
    // without proving anything.
    ASSERT_NE(GenerateCSharpCode("ok.schema", "struct Ok { }"), nullptr);
    CapturedLines().clear();
    EXPECT_EQ(GenerateCSharpCode(c.path, c.text), nullptr) << c.text;
    EXPECT_TRUE(CSharpResult().empty()) << c.text;
    ASSERT_EQ(CapturedLines().size(), 1u) << c.text;
    EXPECT_EQ(CapturedLines()[0].level, LOG_ERROR);
    if (c.logged != nullptr) {
      EXPECT_EQ(CapturedLines()[0].text, c.logged);
    } else {
      EXPECT_EQ(CapturedLines()[0].text.rfind(std::string(c.path) + ":", 0), 0u)
          << CapturedLines()[0].text;
    }
  }
}

TEST_F(CSharpGeneratorTest, TextThatIsNotUtf8FailsLikeACompileError) {
  const char* const texts[] = {
      "\xFF",                         // never a UTF-8 byte
      "\x80 struct A { }",            // continuation byte where a character starts
      "struct A { }\xC3",             // sequence cut off at the end
      "# caf\xC3 comment\n",          // lead byte without its continuation, inside a comment
      "# \xF4\x90\x80\x80 beyond\n",  // above U+10FFFF
  };
  // Each text is tried after a success, as with compile errors, so a stale result would show. The
  // cases inside comments show that the encoding is checked even where the content is otherwise
  // skipped.
  for (const char* text : texts) {
    ASSERT_NE(GenerateCSharpCode("ok.schema", "struct Ok { }"), nullptr);
    CapturedLines().clear();
    EXPECT_EQ(GenerateCSharpCode("bad.schema", text), nullptr) << text;
    EXPECT_TRUE(CSharpResult().empty()) << text;
    ASSERT_EQ(CapturedLines().size(), 1u) << text;
    EXPECT_EQ(CapturedLines()[0].level, LOG_ERROR);
    EXPECT_EQ(CapturedLines()[0].text.rfind("bad.schema:", 0), 0u) << CapturedLines()[0].text;
  }
}

TEST_F(CSharpGeneratorTest, NonAsciiInsideACommentIsAccepted) {
  // The comment holds a two-byte and a four-byte sequence, both well formed, so only the header
  // comes out.
  EXPECT_EQ(Generate("# caf\xC3\xA9 \xF0\x9F\x98\x80\n"), CSharpHeader("t.schema") + "\r\n");
}

TEST_F(CSharpGeneratorTest, FieldTypeTextsOfEveryForm) {
  // Built-in types become names such as INT_VALUE, and a type the text does not declare, like
  // a.Foo, is copied as written. Sized arrays, Texture, Prefab and Mesh come out as ERROR, also
  // inside a map, while generation as a whole still succeeds. The ReadOnly mark leaves the type
  // text alone.
  const std::string output = Generate(
      "struct S {\n"
      "  int[] ints;\n"
      "  a.Foo[] foos;\n"
      "  <string, a.Foo> by_name;\n"
      "  <Color, Mesh> odd;\n"
      "  int[4] fixed;\n"
      "  Foo[0] none;\n"
      "  Texture skin;\n"
      "  Prefab spawn;\n"
      "  Color color;\n"
      "  [ReadOnly] string label;\n"
      "}\n"
      "enum Color { RED, }\n");
  const std::string indent = "    ";
  for (const std::string& property : {
           CSharpProperty(indent, "RovaArray<INT_VALUE>", "ints"),
           CSharpProperty(indent, "RovaArray<a.Foo>", "foos"),
           CSharpProperty(indent, "RovaMap<STRING_VALUE, a.Foo>", "by_name"),
           CSharpProperty(indent, "RovaMap<Color, ERROR>", "odd"),
           CSharpProperty(indent, "ERROR", "fixed"),
           CSharpProperty(indent, "ERROR", "none"),
           CSharpProperty(indent, "ERROR", "skin"),
           CSharpProperty(indent, "ERROR", "spawn"),
           CSharpProperty(indent, "Color", "color"),
           CSharpProperty(indent, "STRING_VALUE", "label"),
       }) {
    // Each property is looked up by itself, so their order in the class is not checked here.
    EXPECT_NE(output.find(property), std::string::npos) << property;
  }
}

// The block of a class inside a namespace; `properties` at level 1.
std::string ClassBlock(const std::string& name_space, const std::string& name,
                       const std::string& properties) {
  // A class without properties still has one blank line between its braces, which is why empty
  // properties turn into a line break.
  return CrLfLines({"", "namespace " + name_space, "{",
                    "    public partial class " + name + " : RovaObject", "    {"}) +
         (properties.empty() ? "\r\n" : properties) + CrLfLines({"    }", "}"});
}

TEST_F(CSharpGeneratorTest, ConfigTypesAndTheirContainersLiveUnderConfig) {
  const std::string indent = "        ";
  // A config type yields its class and a container. Without a [Key] field the container is an
  // Array class; with one it is a Map class keyed by that field's type. When two fields are
  // marked, the first decides: string key before int id gives STRING_VALUE, and the unmarked n
  // ahead of them is passed over.
  const struct {
    const char* text;
    std::vector<std::string> blocks;
  } cases[] = {
      {"config a.Settings { int level; }",
       {ClassBlock("Config.a", "Settings", CSharpProperty(indent, "INT_VALUE", "level")),
        ClassBlock("Config.a", "SettingsArray",
                   CSharpProperty(indent, "RovaArray<Config.a.Settings>", "Values"))}},
      {"config Item { [Key] int id; }",
       {ClassBlock("Config", "Item", CSharpProperty(indent, "INT_VALUE", "id")),
        ClassBlock("Config", "ItemMap",
                   CSharpProperty(indent, "RovaMap<INT_VALUE, Config.Item>", "Values"))}},
      {"config Item { int n; [Key] string key; [Key] int id; }",
       {ClassBlock("Config", "ItemMap",
                   CSharpProperty(indent, "RovaMap<STRING_VALUE, Config.Item>", "Values"))}},
      {"config K { [Key] Color c; }",
       {ClassBlock("Config", "KMap",
                   CSharpProperty(indent, "RovaMap<Color, Config.K>", "Values"))}},
      {"config Empty { }",
       {ClassBlock("Config", "Empty", ""),
        ClassBlock("Config", "EmptyArray",
                   CSharpProperty(indent, "RovaArray<Config.Empty>", "Values"))}},
  };
  for (const auto& c : cases) {
    const std::string output = Generate(c.text);
    // One namespace block for the class and one for its container. The count also covers the cases
    // that list only the container, where an extra block would otherwise go unseen.
    EXPECT_EQ(CountOf(output, "\r\nnamespace "), 2u) << c.text;
    for (const std::string& block : c.blocks) {
      EXPECT_EQ(CountOf(output, block), 1u) << c.text << "\n" << block << "\nin\n" << output;
    }
  }
}

TEST_F(CSharpGeneratorTest, MembersFollowUnsignedValueOrder) {
  // C has no value of its own and takes A plus one, 2147483648, which no longer fits a signed
  // 32-bit integer. Sorted as signed it would wrap to a negative number and come before Z; as
  // unsigned it comes last. Z is declared last but has value 0, so it leads.
  EXPECT_EQ(Generate("enum E { B = 5, A = 2147483647, C, Z = 0, }"),
            CSharpHeader("t.schema") + "\r\n" +
                CrLfLines({"", "public enum E : int", "{", "    Z = 0,", "    B = 5,",
                           "    A = 2147483647,", "    C = 2147483648,", "}"}));
}

TEST_F(CSharpGeneratorTest, OneInputAlwaysGivesTheSameOutput) {
  const std::string text =
      "struct a.A { int x; } enum a.E { P, Q, } [Flags] enum F { X = 1, }\n"
      "component b.C { a.A[] items; } tuple T { } config a.Cfg { [Key] a.E e; }";
  const std::string first = Generate(text);
  // A different text in between shows that nothing is carried over from one generation to the
  // next.
  Generate("struct Other { long y; }");
  EXPECT_EQ(Generate(text), first);
  // The pattern matches only closing braces in the first column, one per block. The struct, the
  // two enums, the component and the tuple give five, and the config gives two, its class and its
  // map.
  EXPECT_EQ(CountOf(first, "\r\n}\r\n"), 7u);
}

TEST_F(CSharpGeneratorTest, BuiltinMetaSchemaGivesTheDocumentedBlocks) {
  const std::string output = Generate(std::string(BuiltinMetaSchema), "builtin");
  const std::string tag_block = CrLfLines({
      "",
      "namespace RovaRT",
      "{",
      "    [Flags]",
      "    public enum RovaTag : int",
      "    {",
      "        NONE = 0,",
      "        BUILT_IN = 1,",
      "        READ_ONLY = 2,",
      "        SINGLETON = 4,",
      "        FLAGS = 8,",
      "        KEY = 16,",
      "    }",
      "}",
  });
  const std::string enum_meta_block = CrLfLines({
      "",
      "namespace RovaRT",
      "{",
      "    public partial class EnumMeta : RovaObject",
      "    {",
      "        public RovaMap<STRING_VALUE, INT_VALUE> members",
      "        {",
      "            get { return GetField<RovaMap<STRING_VALUE, INT_VALUE>>(nameof(members)); }",
      "            set { SetField<RovaMap<STRING_VALUE, INT_VALUE>>(nameof(members), value); }",
      "        }",
      "    }",
      "}",
  });
  // The header must stand at the very start, as a search from position 0 finds nothing further in.
  EXPECT_EQ(output.rfind(CSharpHeader("builtin") + "\r\n", 0), 0u);
  EXPECT_EQ(CountOf(output, tag_block), 1u);
  EXPECT_EQ(CountOf(output, enum_meta_block), 1u);
  // Ten blocks are expected in all; two are compared word for word above, and this count guards
  // against others being lost or repeated.
  EXPECT_EQ(CountOf(output, "namespace RovaRT\r\n"), 10u);
  EXPECT_TRUE(CapturedLines().empty());
}

}  // namespace
}  // namespace rova
