/*
 * Compiles one schema text and renders its types as C# into the calling thread's result string;
 * UTF-8 input is decoded first and then takes the same path as UTF-16 input.
 */
#include "codegen/csharp_generator.h"

#include <string>

#include "codegen/csharp_renderer.h"
#include "compiler/compiler.h"
#include "compiler/utf8_decoder.h"
#include "core/log.h"
#include "core/status.h"
#include "core/thread_results.h"

namespace rova {
namespace {

// A failing call logs one line and leaves the result string empty.
const char* Fail(const Status& status) {
  // A decode failure gets here before RenderCSharpSource has emptied the string, so the text of an
  // earlier call must go here.
  CSharpResult().clear();
  Log(LOG_ERROR, "%s", StatusToText(status).c_str());
  return nullptr;
}

}  // namespace

const char* GenerateCSharpCode(std::string_view path, std::string_view text) {
  std::u16string units;
  Status status;
  if (!DecodeUtf8ToUtf16(path, text, &units, &status)) return Fail(status);
  return RenderCSharpSource(path, units);
}

const char* RenderCSharpSource(std::string_view path, std::u16string_view text) {
  std::string& output = CSharpResult();
  output.clear();
  RovaCompiler compiler;
  if (!compiler.Compile(path, text)) return Fail(compiler.status);
  RenderTypeTable(path, compiler.GetTypeTable(), &output);
  return output.c_str();
}

}  // namespace rova
