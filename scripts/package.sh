#!/usr/bin/env bash
# Builds the Debian package in the build folder and checks it: its control data, its files,
# the desktop entries and the AppStream metadata.
# Usage: scripts/package.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
scripts/setup.sh "$build" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
version="$(sed -n 's/^project(Lumidrop VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
deb="$build/lumidrop_${version}_$(dpkg --print-architecture).deb"
fail() { echo "package check failed: $*" >&2; exit 1; }
[ -f "$deb" ] || fail "no $deb"

control="$(dpkg-deb -I "$deb")"
for dependency in libqt6widgets6 libqt6svg6 libturbojpeg0 libexiv2-27 libheif1 libgphoto2-6 fonts-ipafont-gothic qt6-translations-l10n; do
  grep -q "Depends:.*$dependency" <<<"$control" || fail "Depends lacks $dependency"
done
contents="$(dpkg-deb -c "$deb")"
grep -q "Recommends:.*xdg-utils.*qt6-wayland" <<<"$control" || fail "Recommends lacks xdg-utils, qt6-wayland"
for file in ./usr/bin/lumidrop ./usr/bin/lumidrop-import ./usr/libexec/lumidrop/lumidrop-still-reader ./usr/libexec/lumidrop/lumidrop-picture-reader \
    ./usr/share/applications/lumidrop.desktop \
    ./usr/share/icons/hicolor/scalable/apps/lumidrop.svg ./usr/share/lumidrop/マニュアル/index.htm \
    ./usr/share/lumidrop/マニュアル/en/index.htm ./usr/share/lumidrop/マニュアル/images/en/result.png \
    ./usr/share/icons/hicolor/48x48/apps/lumidrop.png ./usr/share/doc/lumidrop/copyright \
    ./usr/share/doc/lumidrop/changelog.gz ./usr/share/man/man1/lumidrop.1.gz \
    ./usr/share/man/man1/lumidrop-import.1.gz ./usr/share/man/ja/man1/lumidrop-import.1.gz \
    ./usr/share/lumidrop/lumidrop-autostart.desktop \
    ./usr/share/metainfo/jp.quillet.Lumidrop.metainfo.xml; do
  grep -qF " $file" <<<"$contents" || fail "missing $file"
done

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
# Built hardened: PIE, stack protector, fortified calls, read-only relocations bound now.
# (Control-flow protection is compiled in, but Debian 12's C start files carry no IBT/SHSTK
# note, so no program linked here can show it: not asked for.)
for program in usr/bin/lumidrop usr/bin/lumidrop-import usr/libexec/lumidrop/lumidrop-still-reader usr/libexec/lumidrop/lumidrop-picture-reader; do
  hardening-check --nocfprotection "$unpacked/$program" >/dev/null || {
    hardening-check --nocfprotection "$unpacked/$program" >&2
    fail "$program is not built hardened"
  }
done
desktop-file-validate "$unpacked/usr/share/applications/lumidrop.desktop" \
  "$unpacked/usr/share/lumidrop/lumidrop-autostart.desktop"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/jp.quillet.Lumidrop.metainfo.xml" >/dev/null
# lintian: no error, and none of the warnings that tell a user's system is short of something.
report="$(lintian --tag-display-limit 0 "$deb" 2>/dev/null || true)"
if grep -E '^E: |no-manual-page|extended-description-line-too-long|no-copyright|no-changelog' \
    <<<"$report"; then
  fail "lintian reports the lines above"
fi
echo "package ok: $deb"
