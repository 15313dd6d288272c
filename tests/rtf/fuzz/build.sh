#!/bin/sh
# Builds the libFuzzer target over the RTF reader with clang, AddressSanitizer and
# Qt from pkg-config. It is not part of ctest.
#
#   tests/rtf/fuzz/build.sh [output folder, default build-fuzz]
#   mkdir -p /tmp/rtf-corpus
#   LSAN_OPTIONS=suppressions=tests/rtf/fuzz/lsan.supp build-fuzz/fuzz_rtf_reader -dict=tests/rtf/fuzz/rtf.dict -max_len=65536 \
#       -rss_limit_mb=2048 -timeout=10 -max_total_time=600 /tmp/rtf-corpus tests/rtf/fuzz/corpus
#
# New inputs go to the first folder, so the seed corpus here stays small.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=${1:-"$root/build-fuzz"}
mkdir -p "$out"
CXX=${CXX:-clang++}
# shellcheck disable=SC2046
"$CXX" -std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer -fsanitize=fuzzer,address \
  -I"$root/src" $(pkg-config --cflags Qt6Gui) \
  "$here/fuzz_reader.cpp" "$root"/src/platform/rtf/*.cpp \
  $(pkg-config --libs Qt6Gui) -o "$out/fuzz_rtf_reader"
echo "$out/fuzz_rtf_reader"
