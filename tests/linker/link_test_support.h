/*
 * Gives linker tests a fixture around the runtime that GetRuntime returns, with short ways to load
 * a schema, reach a field and collect error texts. The fixture holds only a reference, so state
 * left in the runtime would outlast the test.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime.h"

namespace rova::testing {

// Starts every test from an empty runtime and loads schema texts into it.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override { runtime_.Clear(); }
  void TearDown() override { runtime_.Clear(); }

  void Load(const std::string& path, const std::string& text) {
    const Status status = runtime_.Load(path, text);
    ASSERT_TRUE(status.IsOk()) << StatusToText(status);
  }

  // Call it after a successful link, for a type that has fields; an unknown field name throws from
  // `at`.
  const RovaField& Field(const std::string& type, const std::string& field) {
    const RovaMeta& rova = *runtime_.GetTypeMeta(type).rova_meta();
    return rova.fields.at(static_cast<size_t>(rova.field_index_map.at(field)));
  }

  std::vector<std::string> ErrorMessages() const {
    std::vector<std::string> messages;
    for (const Status& error : runtime_.GetLinkErrors()) messages.push_back(error.message);
    return messages;
  }

  RovaRuntime& runtime_ = GetRuntime();
};

}  // namespace rova::testing
