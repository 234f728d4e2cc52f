#!/usr/bin/env bash
# Packs the web version for any static host: build-web/site (made by tools/web/build.sh) as
# doctor-web-<version>.tar.gz, one folder doctor-web-<version>/ inside with the page, the program,
# its data, the offline worker, the precompressed .gz copies and screenshots/ (the pictures the
# AppStream data names under the game's home page). docs/WEB-HOSTING.md says how to host it.
#   tools/web/release.sh [--build] [OUT_DIR]   (OUT_DIR default build-web)
# --build builds the site first (it is built anyway when there is none); GAME_JOBS caps that
# build's parallel jobs (default: all processors).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=0 out=build-web
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=1 ;;
    -*) echo "usage: tools/web/release.sh [--build] [OUT_DIR]" >&2; exit 2 ;;
    *) out="$1" ;;
  esac
  shift
done
site=build-web/site
if [ "$build" = 1 ] || [ ! -f "$site/doctor.wasm" ]; then
  # build.sh takes as many jobs as there are processors it may run on.
  if [ -n "${GAME_JOBS:-}" ]; then taskset -c "0-$((GAME_JOBS - 1))" tools/web/build.sh; else tools/web/build.sh; fi
fi
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-web/CMakeCache.txt)"
if [ -z "$version" ] || ! grep -q "'doctor-$version-'" "$site/sw.js"; then
  echo "tools/web/release.sh: the site in $site is not of a known version ('$version'); build it again" >&2
  exit 1
fi
name="doctor-web-$version"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
cp -a "$site" "$stage/$name"
mkdir "$stage/$name/screenshots"
cp docs/menu.png docs/game.png docs/levels.png "$stage/$name/screenshots/"
mkdir -p "$out"
archive="$(cd "$out" && pwd)/$name.tar.gz"
# The same files give the same archive: names sorted, no owner, one time for every file.
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$(git log -1 --format=%ct)" \
  -cf - "$name" | gzip -9 -n >"$archive"
echo "$archive"
