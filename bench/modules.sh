#!/usr/bin/env bash
# The Modules view: Find over the 1 GiB file of bench/scan.sh against zendrow-cli --scan --list
# over the same file, side by side in one hyperfine run; the seconds
# from pressing Find to the first row, to the whole listing and to the modules' details (durations
# and channels, which follow the rows), and the event loop's longest wait meanwhile; and sorting
# 20,000 rows by each column.
#
#   bench/modules.sh
#
# Builds a Release modules_bench into build-bench/ and uses bench/corpus/scan/scan-1024.bin (made by
# bench/scan.sh), which the window sees as bench/corpus/modules/scan.vnr (a hard link). Runs under
# Xvfb when xvfb-run is there, else on Qt's offscreen platform. Results go
# to bench/out/modules.md, modules.json and modules.txt. Environment: BENCH_RUNS (default 10),
# BENCH_WARMUP (2).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
scan_file="$root/bench/corpus/scan/scan-1024.bin"
corpus="$root/bench/corpus/modules"
out="$root/bench/out"
runs=${BENCH_RUNS:-10}
warmup=${BENCH_WARMUP:-2}
rows=20000

# Targets: the view's whole listing within 1.2 times the command line's, the first row within
# 0.5 s of Find, the event loop never waiting more than 50 ms, a sort of 20,000 rows under 100 ms.
max_ratio=1.2
max_first_row=0.5
max_wait_ms=50
max_sort_ms=100

"$root/scripts/setup.sh"
"$root/scripts/setup.sh" hyperfine xvfb xauth python3

if [ ! -f "$scan_file" ]; then
    echo "$scan_file is missing: run bench/scan.sh once to make it" >&2
    exit 1
fi
mkdir -p "$corpus"
[ "$corpus/scan.vnr" -ef "$scan_file" ] || ln -f "$scan_file" "$corpus/scan.vnr"
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DZENDROW_BUILD_UI=ON \
    -DZENDROW_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j2 --target modules_bench zendrow-cli
bench="$root/build-bench/bench/modules_bench"
cli="$root/build-bench/app/zendrow-cli"
mkdir -p "$out"
dest="$out/dest-modules"
rm -rf "$dest"
mkdir -p "$dest"

run() {
    if command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
    else
        QT_QPA_PLATFORM=offscreen "$@"
    fi
}

q() { printf '%q' "$1"; }
run hyperfine --style basic --warmup "$warmup" --runs "$runs" \
    --export-json "$out/modules.json" --export-markdown "$out/modules.md" \
    --command-name "zendrow-cli --scan --list" "$(q "$cli") --scan --list --quiet --dest $(q "$dest") $(q "$scan_file")" \
    --command-name "Modules view, Find" "$(q "$bench") find $(q "$corpus")" \
    2>&1 | grep -v XDG_RUNTIME_DIR
for _ in $(seq "$runs"); do run "$bench" details "$corpus" 2>/dev/null; done >"$out/modules-find.txt"
run "$bench" sort "$rows" 5 2>/dev/null >"$out/modules-sort.txt"
[ -z "$(ls -A "$dest")" ] || { echo "the listing wrote into $dest" >&2; exit 1; }

python3 - "$out" "$rows" "$max_ratio" "$max_first_row" "$max_wait_ms" "$max_sort_ms" <<'PY' | tee "$out/modules.txt"
import json, re, statistics, sys
out, rows = sys.argv[1], sys.argv[2]
max_ratio, max_first, max_wait, max_sort = map(float, sys.argv[3:7])
results = {r["command"]: r for r in json.load(open(out + "/modules.json"))["results"]}
cli, view = results["zendrow-cli --scan --list"], results["Modules view, Find"]
finds = [re.match(r"first row ([\d.]+) s .* listed ([\d.]+) s, details ([\d.]+) s.* longest wait (\d+) ms", line)
         for line in open(out + "/modules-find.txt")]
first = [float(m.group(1)) for m in finds if m]
listed = [float(m.group(2)) for m in finds if m]
details = [float(m.group(3)) for m in finds if m]
waits = [int(m.group(4)) for m in finds if m]
sorts = [float(line.split()[1]) for line in open(out + "/modules-sort.txt") if line.strip()]
verdict = lambda ok: "met" if ok else "MISSED"
# The listing itself: from pressing Find until every row is there, against the command line's whole
# run; the hyperfine row of the view also holds the window's start, shown for what it is.
ratio = statistics.median(listed) / cli["mean"]
print("Whole listing, mean of %d runs:" % len(view["times"]))
print("  zendrow-cli --scan --list            %.3f s ± %.3f s" % (cli["mean"], cli["stddev"]))
print("  Modules view, start and Find         %.3f s ± %.3f s" % (view["mean"], view["stddev"]))
print("  Modules view, Find to the last row   %.3f s (median)" % statistics.median(listed))
print("  ratio %.2f (target <= %.1f: %s)" % (ratio, max_ratio, verdict(ratio <= max_ratio)))
print("First row after Find: median %.3f s, worst %.3f s (target <= %.1f s: %s)"
      % (statistics.median(first), max(first), max_first, verdict(max(first) <= max_first)))
print("The modules' details (durations, channels), which follow the rows: %.3f s after Find (median)"
      % statistics.median(details))
print("Event loop's longest wait during Find: worst %d ms (target <= %d ms: %s)"
      % (max(waits), max_wait, verdict(max(waits) <= max_wait)))
print("Sorting %s rows by one column, painted: median %.1f ms, worst %.1f ms (target < %d ms: %s)"
      % (rows, statistics.median(sorts), max(sorts), max_sort, verdict(max(sorts) < max_sort)))
PY
