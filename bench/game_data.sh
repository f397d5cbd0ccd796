#!/usr/bin/env bash
# The whole-file search over the game data that Debian ships: what it finds there, kind by kind,
# and whether libopenmpt plays each module found (one it refuses is a false hit until shown
# otherwise).
#
#   bench/game_data.sh [PACKAGE...]
#
# With no package named, takes Debian's architecture-independent packages of section "games" whose
# names end in -data, -music, -sounds or -sfx and that install at most GAME_DATA_MAX_KIB (default
# 200000) KiB. Each .deb is downloaded once into GAME_DATA_CACHE (default
# ~/.cache/zendrow/game-data) and searched as it is: zendrow-cli --scan --list --details --json
# opens its ar, the tar.xz or tar.zst in it and every member below, as a user's run would. Writes
# nothing but the reports in bench/out/: game-data.jsonl (every line zendrow-cli printed, per
# package), game-data.md (per kind: modules found, playable, not playable; the archive members not
# opened, by reason).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/bench/out"
cache=${GAME_DATA_CACHE:-$HOME/.cache/zendrow/game-data}
max_kib=${GAME_DATA_MAX_KIB:-200000}

say() { printf '\n== %s\n' "$*"; }

"$root/scripts/setup.sh" python3 cmake g++ make pkg-config libcli11-dev nlohmann-json3-dev zlib1g-dev \
    libarchive-dev liblzma-dev libopenmpt-dev

say "Release build into build-bench/"
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DZENDROW_BUILD_UI=OFF \
    -DZENDROW_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j2 --target zendrow-cli
cli="$root/build-bench/app/zendrow-cli"

packages=("$@")
if [ ${#packages[@]} -eq 0 ]; then
    mapfile -t packages < <(apt-cache dumpavail | awk -v RS= -F'\n' -v max="$max_kib" '{
        name = ""; section = ""; arch = ""; size = 0
        for (i = 1; i <= NF; i++) {
            if ($i ~ /^Package: /) name = substr($i, 10)
            else if ($i ~ /^Section: /) section = substr($i, 10)
            else if ($i ~ /^Architecture: /) arch = substr($i, 15)
            else if ($i ~ /^Installed-Size: /) size = substr($i, 17) + 0
        }
        if (section == "games" && arch == "all" && size <= max && name ~ /-(data|music|sounds|sfx)$/) print name
    }' | sort -u)
fi
echo "${#packages[@]} packages"

say "Downloading into $cache (once)"
mkdir -p "$cache"
missing=()
for p in "${packages[@]}"; do
    compgen -G "$cache/${p}_*.deb" >/dev/null || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    # apt-get download writes into the working directory; as root it warns that _apt cannot, harmlessly.
    (cd "$cache" && apt-get download "${missing[@]}" 2>&1 | grep -v '^W: Download is performed unsandboxed' || true)
fi

say "Searching"
mkdir -p "$out"
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
report="$out/game-data.jsonl"
: >"$report"
for p in "${packages[@]}"; do
    for deb in "$cache/${p}"_*.deb; do
        [ -f "$deb" ] || continue
        "$cli" --scan --list --details --json --jobs 1 --dest "$dest" "$deb" |
            python3 -c 'import json, sys
package = sys.argv[1]
for line in sys.stdin:
    o = json.loads(line)
    o["package"] = package
    print(json.dumps(o))' "$p" >>"$report"
    done
done
[ -z "$(ls -A "$dest")" ] || { echo "game_data.sh: the listing wrote into $dest" >&2; exit 1; }

python3 - "$report" "$out/game-data.md" <<'PY'
import collections, json, sys
found = collections.Counter(); playable = collections.Counter(); refused = collections.defaultdict(list)
not_opened = collections.Counter(); packages = set(); with_modules = set()
for line in open(sys.argv[1]):
    o = json.loads(line)
    if "totals" in o:
        continue
    packages.add(o["package"])
    if "kind" in o:
        found[o["kind"]] += 1
        with_modules.add(o["package"])
        if o.get("playable") is False:
            where = "/".join(p.get("name", "") for p in o.get("inside", []))
            refused[o["kind"]].append(f'{o["package"]}: {where} @{o["offset"]} ({o["length"]} bytes)')
        else:
            playable[o["kind"]] += 1
    elif o.get("status") == "not opened":
        not_opened[o.get("reason", "(unlisted)")] += o.get("unlisted", 1)
lines = [f"# The whole-file search over {len(packages)} Debian game data packages", "",
         f"{len(with_modules)} packages hold modules.", "",
         "| kind | found | libopenmpt plays | refused (false hits?) |", "|---|---:|---:|---:|"]
for kind in sorted(found):
    lines.append(f"| {kind} | {found[kind]} | {playable[kind]} | {len(refused[kind])} |")
for kind, where in sorted(refused.items()):
    if where:
        lines += ["", f"## {kind}: refused by libopenmpt", ""] + [f"- {w}" for w in where]
lines += ["", "## Archive members not opened", "", "| reason | members |", "|---|---:|"]
lines += [f"| {r} | {n} |" for r, n in not_opened.most_common()]
open(sys.argv[2], "w").write("\n".join(lines) + "\n")
print("\n".join(lines))
PY
