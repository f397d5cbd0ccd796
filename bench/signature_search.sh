#!/usr/bin/env bash
# The speed of SignatureSearch::find, by itself, over random bytes held in memory
# (signature_search_bench.cpp): GB/s of each search loop this processor runs, beside the plain
# first version and the scanner's former SSE2 prefilter; by the wall clock and by the processor time
# of the searching thread, which the machine's other work leaves out.
#
#   bench/signature_search.sh [MIB [RUNS]]      (default 256 MiB, best of 5 runs)
#
# The result goes to bench/out/signature-search.txt too.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" cmake g++ make libcli11-dev nlohmann-json3-dev

cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release \
    -DZENDROW_BUILD_UI=OFF -DZENDROW_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j2 --target engine
g++ -O2 -std=c++20 -Wall -Wextra -I"$root" "$root/bench/signature_search_bench.cpp" \
    "$root/build-bench/engine/libengine.a" -o "$root/build-bench/signature_search_bench"

mkdir -p "$root/bench/out"
{
    echo "$(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
    "$root/build-bench/signature_search_bench" "$@"
} | tee "$root/bench/out/signature-search.txt"
