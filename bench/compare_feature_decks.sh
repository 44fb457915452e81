#!/usr/bin/env bash
# Compares the outputs of two builds of kx on the example deck and on the feature decks of the
# tests (constituents, structures, a head boundary, two water bodies), clock times aside.
#
# usage: bench/compare_feature_decks.sh KX_A KX_B TEST_BUILD_DIR
#   KX_A, KX_B      the two kx executables
#   TEST_BUILD_DIR  a test build of this tree; its kx_app_tests writes the feature decks
# Exit status 0 when every deck gives the same outputs and exit status under both builds.
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 KX_A KX_B TEST_BUILD_DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
decks=$(mktemp -d)
trap 'rm -rf "$decks"' EXIT

KX_FEATURE_DECKS_DIR="$decks" "$3/kx_app_tests" --gtest_filter='FeatureDecks.*' >/dev/null || {
  echo "the feature decks did not run to their end under the test build" >&2
  exit 2
}
"$here/compare_outputs.sh" "$1" "$2" "$here/../examples/reservoir" "$decks"/*
