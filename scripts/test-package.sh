#!/usr/bin/env bash
# Makes the release packages (scripts/package.sh) and checks them as a user would get them: the
# Debian package's control fields and contents, what lintian says of it (no error, no warning), its
# AppStream description and desktop entry as their validators see them, its zendrow-cli unpacked
# and run on a small container, the German translation in its zendrow, and the Windows zip's
# contents. Installs what is missing (Debian 12, as root).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh unzip lintian appstream desktop-file-utils
scripts/package.sh

version=$(sed -n 's/^project(Zendrow VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=dist/zendrow_${version}_amd64.deb
zip=dist/zendrow-cli-${version}-windows-x86_64.zip
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

echo "--- $deb: control fields"
dpkg-deb -f "$deb"
[ "$(dpkg-deb -f "$deb" Package)" = zendrow ] || fail "package name is not zendrow"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture is not amd64"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6multimedia6 qt6-qpa-plugins libopenmpt0 zlib1g libarchive13; do
    [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] || fail "Depends lacks $library"
done

echo "--- $deb: contents"
dpkg-deb -c "$deb" | tee "$work/contents"
desktop_id=io.github.zendrow.zendrow
for path in usr/bin/zendrow usr/bin/zendrow-cli usr/share/applications/$desktop_id.desktop \
    usr/share/metainfo/$desktop_id.metainfo.xml usr/share/icons/hicolor/scalable/apps/zendrow.svg \
    usr/share/man/man1/zendrow.1.gz usr/share/man/man1/zendrow-cli.1.gz \
    usr/share/bash-completion/completions/zendrow-cli usr/share/zsh/vendor-completions/_zendrow-cli \
    usr/share/fish/vendor_completions.d/zendrow-cli.fish \
    usr/share/doc/zendrow/copyright usr/share/doc/zendrow/changelog.gz; do
    grep -q " \./$path\$" "$work/contents" || fail "the package lacks /$path"
done
! grep -v " \./$" "$work/contents" | grep -vq " \./usr/" || fail "the package puts files outside /usr"

echo "--- $deb: lintian"
# Informational tags are shown, not counted; an error or a warning fails.
lintian --display-info --fail-on error,warning "$deb" || fail "lintian reports an error or a warning"

echo "--- $deb: AppStream description and desktop entry"
dpkg-deb -x "$deb" "$work/root"
# --strict fails on anything but the pedantic hints.
appstreamcli validate --no-net --strict --explain "$work/root/usr/share/metainfo/$desktop_id.metainfo.xml" ||
    fail "appstreamcli validate rejects the AppStream description"
# desktop-file-validate exits 0 on hints: any line it prints counts.
validation=$(desktop-file-validate "$work/root/usr/share/applications/$desktop_id.desktop" 2>&1) || true
[ -z "$validation" ] || { echo "$validation"; fail "desktop-file-validate has something to say on the desktop entry"; }

echo "--- the unpacked zendrow-cli on a container"
cli=$work/root/usr/bin/zendrow-cli
"$cli" --version | grep -qx "zendrow-cli $version" || fail "zendrow-cli --version does not say $version"
"$cli" --version | grep -qx "Licence: MIT" || fail "zendrow-cli --version does not name the licence"
mkdir "$work/in" "$work/out"
# An Impulse Tracker module behind 100 bytes of container header: "IMPM", a 26-byte title, a body.
{ printf 'IMPMPackage Check'; head -c 13 /dev/zero; printf 'module body \1\2\3\377'; } >"$work/module"
{ head -c 100 /dev/zero | tr '\0' 'x'; cat "$work/module"; } >"$work/in/level.vnr"
"$cli" --dest "$work/out" "$work/in/level.vnr" || fail "zendrow-cli failed on the container"
if [ -f "$work/out/Package Check.it" ]; then
    cmp "$work/module" "$work/out/Package Check.it" || fail "the output is not the module's bytes"
else
    fail "no Package Check.it written"
fi

# A ProTracker module (a title, 31 empty sample headers, one order, "M.K.", one empty pattern)
# behind 100 bytes, packed with gzip: the whole-file search opens the gzip and finds it there.
{ printf 'Package Check'; head -c 937 /dev/zero; printf '\001\177'; head -c 128 /dev/zero; printf 'M.K.'
  head -c 1024 /dev/zero; } >"$work/song.mod"
{ head -c 100 /dev/zero | tr '\0' 'x'; cat "$work/song.mod"; } >"$work/level.dat"
gzip -c "$work/level.dat" >"$work/in/level.dat.gz"
"$cli" --scan --names source --dest "$work/out" "$work/in/level.dat.gz" || fail "zendrow-cli failed on the gzip"
if [ -f "$work/out/level.mod" ]; then
    cmp "$work/song.mod" "$work/out/level.mod" || fail "the module from the gzip is not the module's bytes"
else
    fail "no level.mod written from the gzip"
fi

echo "--- the unpacked zendrow's German translation"
# Built into the program as :/i18n/zendrow_de.qm; Qt's resource tree names its files in UTF-16.
LC_ALL=C grep -qaP 'z\x00e\x00n\x00d\x00r\x00o\x00w\x00_\x00d\x00e\x00\.\x00q\x00m' "$work/root/usr/bin/zendrow" ||
    fail "zendrow carries no German translation"

echo "--- $zip: contents"
unzip -l "$zip" | tee "$work/zip-contents"
for name in zendrow-cli.exe README.md LICENSE; do
    grep -q "/$name\$" "$work/zip-contents" || fail "the zip lacks $name"
done

[ $failures -eq 0 ] || { echo "$failures package check(s) failed"; exit 1; }
echo "Package checks passed"
