#!/usr/bin/env bash
# Installs the Debian package that scripts/package.sh made into a fresh, minimal Debian 12 root
# made by debootstrap, as a user would (apt-get install ./zendrow_*.deb), and lists what apt
# brought in with it; then runs zendrow-cli there and checks that every library the window links
# is installed. Needs root and Debian's mirror.
#   scripts/install-check.sh [ROOT]   (default: /tmp/zendrow-install-root; the minimal root is made
#                                      once into ROOT.base, and each run starts from a copy of it)
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-/tmp/zendrow-install-root}
mirror=${ZENDROW_DEBIAN_MIRROR:-http://deb.debian.org/debian}

scripts/setup.sh debootstrap
deb=$(ls dist/zendrow_*_amd64.deb 2>/dev/null | tail -n 1)
[ -n "$deb" ] || { echo "No package in dist/: run scripts/package.sh first" >&2; exit 1; }

if [ ! -x "$root.base/usr/bin/apt-get" ]; then
    echo "Making a minimal Debian 12 root in $root.base"
    rm -rf "$root.base"
    debootstrap --variant=minbase bookworm "$root.base" "$mirror" >"$root.log" 2>&1 ||
        { tail -20 "$root.log"; exit 1; }
fi
rm -rf "$root"
cp -a "$root.base" "$root"

# The root's own state before, so that what the package brings in is the difference.
chroot "$root" dpkg-query -W -f='${Package}\n' | sort >"$root.before"
cp "$deb" "$root/tmp/"
export DEBIAN_FRONTEND=noninteractive
chroot "$root" apt-get update -qq
chroot "$root" apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" >"$root.install.log"
chroot "$root" dpkg-query -W -f='${Package}\n' | sort >"$root.after"

added=$(comm -13 "$root.before" "$root.after")
echo "apt-get install ./$(basename "$deb") brought in $(echo "$added" | wc -l) packages:"
echo "$added" | column -c 100
chroot "$root" zendrow-cli --version
# The window needs a display to start; that every library it loads is there is what apt promises.
if chroot "$root" ldd /usr/bin/zendrow | grep "not found"; then
    echo "zendrow: libraries missing" >&2
    exit 1
fi
echo "zendrow: every library it links is installed"
