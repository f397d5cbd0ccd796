#!/usr/bin/env bash
# Scan mode over files crafted to make each format's check work as hard as it can, against random
# bytes of the same size, side by side in one hyperfine run; prints each crafted file's ratio to
# the random one. The work of a scan is bounded by the file's size whatever its bytes
# (ModuleScanner's steps), so each ratio should stay small.
#
#   bench/worst.sh
#
# The scan measured is zendrow-cli --scan --list --json --dest EMPTY FILE, built in Release into
# build-bench/ as bench/scan.sh does. The inputs are the crafted inputs of the tests' table of
# formats (tests/support/format_samples.h), made once into bench/corpus/worst/ by
# bench/worst_corpus.cpp; results go to bench/out/.
# Environment: BENCH_RUNS (default 1), BENCH_WARMUP (0), WORST_MIB (64).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bench="$root/bench"
corpus="$bench/corpus/worst"
out="$bench/out"
runs=${BENCH_RUNS:-1}
warmup=${BENCH_WARMUP:-0}
mib=${WORST_MIB:-64}

# Target: no crafted file takes more than this many times as long as random bytes.
max_ratio=10

say() { printf '\n== %s\n' "$*"; }

"$root/scripts/setup.sh" hyperfine python3 cmake g++ make libcli11-dev nlohmann-json3-dev zlib1g-dev

say "Release build into build-bench/"
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release \
    -DZENDROW_BUILD_UI=OFF -DZENDROW_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j2 --target zendrow-cli worst_corpus
cli="$root/build-bench/app/zendrow-cli"

# The corpus is made again when its size or the code that makes it changes.
sources=("$bench/worst_corpus.cpp" "$root"/tests/support/*_builder.* "$root"/tests/support/format_samples.* "$root"/tests/support/byte_writer.h)
stamp="$corpus/made-$mib-$(cat "${sources[@]}" | sha1sum | cut -c1-12)"
if [ ! -f "$stamp" ]; then
    say "Making the crafted files and random bytes, $mib MiB each, in $corpus"
    rm -rf "$corpus"
    mkdir -p "$corpus"
    "$root/build-bench/bench/worst_corpus" "$corpus" "$mib" >"$corpus/names.tmp"
    mv "$corpus/names.tmp" "$stamp"
fi
mapfile -t names <"$stamp"

mkdir -p "$out"
dest="$out/dest-worst"
rm -rf "$dest"
mkdir "$dest"
trap 'rm -rf "$dest"' EXIT

q() { printf '%q' "$1"; }
# Exit status 1 is a finished listing in which some modules failed: a crafted file can hold more
# modules of one title than the numbered names go (10000). Any other status fails the benchmark.
scan() { echo "$(q "$cli") --scan --list --json --dest $(q "$dest") $(q "$1") > /dev/null || [ \$? -eq 1 ]"; }
commands=(--command-name random "$(scan "$corpus/random.bin")")
for name in "${names[@]}"; do
    commands+=(--command-name "$name" "$(scan "$corpus/$name.bin")")
done

say "Scans of $mib MiB: random bytes and each crafted file ($warmup warmup, $runs runs each)"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
hyperfine --style basic --warmup "$warmup" --runs "$runs" \
    --export-json "$out/worst.json" --export-markdown "$out/worst.md" "${commands[@]}"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
[ -z "$(ls -A "$dest")" ] || { echo "worst.sh: the listing wrote into $dest" >&2; exit 1; }

summary=$(python3 - "$out/worst.json" "$max_ratio" "$mib" "$load_before" "$load_after" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
limit, mib, before, after = float(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
random = results.pop("random")["mean"]
print("Zendrow worst-case scan benchmark, %s MiB each; load (1, 5, 15 min) before: %s, after: %s" % (mib, before, after))
print("  %-16s %8.3f s" % ("random", random))
worst = 0
for name, r in results.items():
    ratio = r["mean"] / random
    worst = max(worst, ratio)
    print("  %-16s %8.3f s   ratio %6.2f" % (name, r["mean"], ratio))
print("worst ratio %.2f (target <= %g: %s)" % (worst, limit, "met" if worst <= limit else "MISSED"))
PY
)
say "Summary"
echo "$summary"
echo "$summary" >"$out/worst-summary.txt"
echo
echo "Results: bench/out/worst.md, bench/out/worst.json, bench/out/worst-summary.txt"
