#!/usr/bin/env bash
# Builds the Debian package from a configured build folder and has it judged the way a family's
# system would meet it: unpacked into a temporary root, the unpacked game draws the title screen
# from there (its own assets, no GAME_ASSETS), the AppStream data and the menu entry pass their
# validators and lintian finds no error.
#   packaging/check.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
deb="$build/package/doctor_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || { echo "packaging/check.sh: cpack made no $deb" >&2; exit 1; }

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$root"/usr/share/applications/*.desktop
if ! out="$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1)"; then
  echo "$out" >&2
  echo "packaging/check.sh: lintian found errors" >&2
  exit 1
fi

# The unpacked binary, started from inside the root, finds ../share/doctor/assets; the same
# picture as the build tree's binary draws.
shot=(--screenshot menu.png --size 640x360 --frames 5)
(cd "$root" && env -u GAME_ASSETS "$root/usr/games/doctor" "${shot[@]}" >/dev/null 2>&1) ||
  { echo "packaging/check.sh: the unpacked game did not draw the menu" >&2; exit 1; }
(cd "$root" && env -u GAME_ASSETS "$build/src/app/doctor" --screenshot build-tree.png "${shot[@]:2}" >/dev/null 2>&1)
cmp -s "$root/menu.png" "$root/build-tree.png" ||
  { echo "packaging/check.sh: the unpacked game's menu differs from the build's" >&2; exit 1; }
echo "package $deb: unpacked, drew the menu, validators and lintian passed" >&2
