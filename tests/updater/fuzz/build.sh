#!/bin/sh
# Builds the libFuzzer target over the acceptance of an offered version list with clang and
# AddressSanitizer, against the libraries of an existing build (default build/).
# It is not part of ctest.
#
#   tests/updater/fuzz/build.sh [build folder] [output folder, default build-fuzz]
#   mkdir -p /tmp/vdat-corpus
#   build-fuzz/fuzz_versionlist -max_len=4096 -timeout=10 -max_total_time=600 /tmp/vdat-corpus tests/updater/fuzz/corpus
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${1:-"$root/build"}
out=${2:-"$root/build-fuzz"}
mkdir -p "$out"
CXX=${CXX:-clang++}
# shellcheck disable=SC2046
"$CXX" -std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer -fsanitize=fuzzer,address \
  -I"$root/src" $(pkg-config --cflags Qt6Widgets Qt6Sql Qt6Network Qt6PrintSupport) \
  "$here/fuzz_versionlist.cpp" "$root/src/updater/versionlist.cpp" \
  "$build/libvexa_common.a" "$build/libvexa_platform.a" \
  $(pkg-config --libs Qt6Widgets Qt6Sql Qt6Network Qt6PrintSupport) -lcrypto -o "$out/fuzz_versionlist"
echo "$out/fuzz_versionlist"
