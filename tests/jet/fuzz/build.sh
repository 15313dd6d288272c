#!/bin/sh
# Builds the libFuzzer target over the mapping of Jet values onto the schema with clang
# and the undefined-behaviour sanitizer (and AddressSanitizer), against the libraries of
# an existing build (default build/); the data layer's own sources are compiled in with
# the sanitizers, so that undefined behaviour there is caught too. Not part of ctest.
#
#   tests/jet/fuzz/build.sh [build folder] [output folder, default build-fuzz]
#   mkdir -p /tmp/jet-corpus
#   build-fuzz/fuzz_jet_mapping -max_len=256 -timeout=10 -max_total_time=600 /tmp/jet-corpus tests/jet/fuzz/corpus
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${1:-"$root/build"}
out=${2:-"$root/build-fuzz"}
mkdir -p "$out"
CXX=${CXX:-clang++}
# shellcheck disable=SC2046
"$CXX" -std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer -fsanitize=fuzzer,undefined,address \
  -fno-sanitize-recover=undefined -I"$root/src" $(pkg-config --cflags Qt6Sql Qt6Gui sqlite3) \
  "$here/fuzz_mapping.cpp" "$root/src/platform/db/jetconvert.cpp" "$root/src/platform/db/values.cpp" \
  "$root/src/platform/db/money.cpp" "$root/src/platform/db/schema.cpp" \
  "$build/libvexa_platform.a" \
  $(pkg-config --libs Qt6Sql Qt6Gui Qt6Network Qt6PrintSupport sqlite3) -lcrypto -o "$out/fuzz_jet_mapping"
echo "$out/fuzz_jet_mapping"
