/*
 * Builds the linker's error records and renders one as text. The Add methods of RovaRuntime quote
 * the names they are given, have MakeLinkError pack code, path, line and message into a Status,
 * and append it to link_errors, so errors stay in the order they were reported. LinkErrorToText
 * turns such a record into the form used for logging.
 */
#include "linker/link_errors.h"

#include "core/runtime.h"

namespace rova {
namespace {

constexpr uint32_t kTypeNotFound = 2;
constexpr uint32_t kIllegalType = 3;
constexpr uint32_t kDuplicateType = 4;
constexpr uint32_t kCycle = 5;

Status MakeLinkError(uint32_t code, std::string_view path, uint32_t line, std::string message) {
  Status error;
  error.code = code;
  error.path = std::string(path);
  error.line = line;
  error.message = std::move(message);
  return error;
}

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  quoted += text;
  quoted += '\'';
  return quoted;
}

}  // namespace

std::string LinkErrorToText(const Status& error) {
  if (error.IsOk()) return "Success";
  std::string text = error.path.empty() ? "?" : error.path;
  if (error.line != 0) text += ":" + std::to_string(error.line);
  if (error.column != 0) text += ":" + std::to_string(error.column);
  text += ": ";
  text += error.message;
  return text;
}

void RovaRuntime::AddTypeNotFoundError(std::string_view path, uint32_t line,
                                       std::string_view name) {
  link_errors.push_back(
      MakeLinkError(kTypeNotFound, path, line, "type not found: " + Quoted(name)));
}

void RovaRuntime::AddIllegalTypeError(std::string_view path, uint32_t line,
                                      std::string_view field_name) {
  link_errors.push_back(
      MakeLinkError(kIllegalType, path, line, Quoted(field_name) + " has illegal type"));
}

void RovaRuntime::AddDuplicateTypeError(std::string_view path, uint32_t line,
                                        std::string_view type_name) {
  link_errors.push_back(
      MakeLinkError(kDuplicateType, path, line, "duplicate type define: " + Quoted(type_name)));
}

void RovaRuntime::AddCycleError(std::string_view path, std::string_view type_a,
                                std::string_view type_b) {
  // A cycle is a relation between two types, so no single line is recorded for it.
  link_errors.push_back(
      MakeLinkError(kCycle, path, 0, Quoted(type_a) + " and " + Quoted(type_b) + " cause a cycle"));
}

}  // namespace rova
