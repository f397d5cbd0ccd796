#!/usr/bin/env bash
# The whole-file search through a zip: a 1 GiB file holding a 512 MiB zip of deflated members with
# a few modules among them, searched by zendrow-cli, side by side in one hyperfine run with
# unzip -p ZIP > /dev/null (unpacking the same members at all); then the search's peak memory.
#
#   bench/archive.sh
#
# The search measured is the real front end: zendrow-cli --scan --list --json --dest EMPTY FILE,
# which opens the zip where it lies in the file, inflates and checks every member, searches it and
# names the modules, and writes nothing. The corpus is made once in bench/corpus/archive/ by
# archive_corpus.cpp (fixed seed); results go to bench/out/.
# Environment: BENCH_RUNS (default 5), BENCH_WARMUP (1), ZIP_MIB (512), TOTAL_MIB (1024).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bench="$root/bench"
corpus="$bench/corpus/archive"
out="$bench/out"
runs=${BENCH_RUNS:-5}
warmup=${BENCH_WARMUP:-1}
zip_mib=${ZIP_MIB:-512}
total_mib=${TOTAL_MIB:-1024}

# Targets: within 1.5x of unpacking the members at all, and small memory whatever the archive.
max_ratio=1.5
max_rss_kib=$((64 * 1024))

say() { printf '\n== %s\n' "$*"; }

"$root/scripts/setup.sh" hyperfine time unzip python3 cmake g++ make libcli11-dev nlohmann-json3-dev zlib1g-dev \
    libarchive-dev

say "Release build into build-bench/"
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release \
    -DZENDROW_BUILD_UI=OFF -DZENDROW_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j2 --target zendrow-cli archive_corpus
cli="$root/build-bench/app/zendrow-cli"

zip="$corpus/members-$zip_mib.zip"
file="$corpus/archive-$total_mib.bin"
expected="$corpus/archive-$total_mib.expected"
if [ ! -f "$file" ] || [ ! -f "$expected" ] || [ "$(stat -c %s "$file")" -ne $((total_mib * 1024 * 1024)) ]; then
    say "Making $zip and $file"
    mkdir -p "$corpus"
    "$root/build-bench/bench/archive_corpus" "$zip" "$file" "$zip_mib" "$total_mib" >"$expected.tmp"
    mv "$expected.tmp" "$expected"
fi
echo "corpus: $file, $(wc -l <"$expected") modules in a zip of $(stat -c %s "$zip") bytes"

mkdir -p "$out"
dest="$out/dest-archive"
rm -rf "$dest"
mkdir "$dest"
trap 'rm -rf "$dest"' EXIT
check_dest_empty() {
    [ -z "$(ls -A "$dest")" ] || { echo "archive.sh: the listing wrote into $dest:" >&2; ls -A "$dest" >&2; exit 1; }
}
# One "found" line per module: inside the zip member expected, at its offset there, with its
# length and title; no member left unopened.
check_cli() {
    python3 - "$1" "$expected" <<'PY'
import json, sys
lines = open(sys.argv[1]).read().splitlines()
objects = [json.loads(l) for l in lines]
want = sorted(tuple(l.split(" ", 4)) for l in open(sys.argv[2]).read().splitlines())
got = sorted((o["kind"], o["inside"][-1]["name"], str(o["offset"]), str(o["length"]), o["title"])
             for o in objects[:-1] if o.get("status") == "found" and o.get("inside"))
others = [o for o in objects[:-1] if o.get("status") != "found" or not o.get("inside")]
if got != want or others or objects[-1]["totals"]["found"] != len(want):
    sys.exit("archive.sh: zendrow-cli found something else:\n" + "\n".join(lines) + "\nwanted:\n" +
             "\n".join(" ".join(w) for w in want))
PY
}
say "Checking one search of the corpus"
"$cli" --scan --list --json --dest "$dest" "$file" >"$out/archive-check.txt"
check_cli "$out/archive-check.txt"
check_dest_empty
unzip -tqq "$zip"
echo "ok: every module found inside its member, with its exact length and title; nothing written; unzip -t passes"

say "Search against unzip -p over the zip alone ($warmup warmup, $runs runs each)"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
q() { printf '%q' "$1"; }
hyperfine --style basic --warmup "$warmup" --runs "$runs" \
    --export-json "$out/archive.json" --export-markdown "$out/archive.md" \
    --command-name search "$(q "$cli") --scan --list --json --dest $(q "$dest") $(q "$file") > $(q "$out/archive-output.txt")" \
    --command-name unzip "unzip -p $(q "$zip") > /dev/null"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
read -r s_mean s_sd u_mean u_sd ratio < <(python3 - "$out/archive.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
s, u = r["search"], r["unzip"]
print("%.4f %.4f %.4f %.4f %.3f" % (s["mean"], s["stddev"], u["mean"], u["stddev"], s["mean"] / u["mean"]))
PY
)
check_cli "$out/archive-output.txt"
check_dest_empty

say "Peak memory of the search (/usr/bin/time -v, largest of 3 runs)"
rss=0
for i in 1 2 3; do
    /usr/bin/time -v -o "$out/time.txt" "$cli" --scan --list --json --dest "$dest" "$file" >/dev/null
    r=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$out/time.txt")
    [ "$r" -gt "$rss" ] && rss=$r
done
rm -f "$out/time.txt"

verdict() { if [ "$1" = 1 ]; then echo "met"; else echo "MISSED"; fi; }
ratio_ok=$(python3 -c "print(int($ratio <= $max_ratio))")
rss_ok=$((rss < max_rss_kib ? 1 : 0))
summary=$(cat <<EOF
Zendrow archive benchmark, $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores, $(uname -r)
Load average (1, 5, 15 min) before the timed runs: $load_before; after: $load_after
$total_mib MiB file holding a zip of $(stat -c %s "$zip") bytes ($(wc -l <"$expected") modules), $runs runs each:
  search  mean ${s_mean} s ± ${s_sd} s   (zendrow-cli --scan --list --json --dest EMPTY FILE)
  unzip   mean ${u_mean} s ± ${u_sd} s   (unzip -p ZIP > /dev/null, the zip alone)
  ratio search/unzip: ${ratio} (target <= ${max_ratio}: $(verdict "$ratio_ok"))
Peak memory (max RSS) of the search: ${rss} KiB ($(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }') MiB), target < 64 MiB: $(verdict "$rss_ok")
EOF
)
say "Summary"
echo "$summary"
echo "$summary" >"$out/archive-summary.txt"
