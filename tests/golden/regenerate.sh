#!/usr/bin/env bash
# Rewrites every tests/golden/*.cs from the .schema beside it, and the JSON of
# the metadata object after an empty link. Run it when the output is meant to
# change, then review the diff.
#   tests/golden/regenerate.sh [build-dir]    (default: build/)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target rovart_codegen_tests
ROVA_REGENERATE_GOLDEN=1 "$build/tests/codegen/rovart_codegen_tests" \
  --gtest_filter='CSharpGoldenTest.EverySchemaGivesItsGoldenSource'
cmake --build "$build" --target rovart_metadata_object_tests
ROVA_REGENERATE_GOLDEN=1 "$build/tests/instances/rovart_metadata_object_tests" \
  --gtest_filter='MetaDataObjectTest.JsonOfTheEmptyLinkMatchesItsGoldenFile'
git -C "$root" status --short -- tests/golden
