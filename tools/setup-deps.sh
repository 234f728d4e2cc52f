#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test, when any is missing.
# Uses apt-get as root, sudo otherwise; names the packages when neither works.
set -euo pipefail
# What building needs (the web build reads the -dev packages' versions for its libraries' sources
# and the test library's version for its cache key), then what the desktop's tests need.
BUILD=(
  cmake g++ make ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libbox2d-dev libpugixml-dev nlohmann-json3-dev libgtest-dev
  fonts-sil-andika fonts-noto-cjk
)
WEB_BUILD=(emscripten binaryen dpkg-dev python3 python3-fonttools libfreetype-dev vorbis-tools)
PACKAGES=("${BUILD[@]}" libgmock-dev libbenchmark-dev)
for arg in "$@"; do
  case "$arg" in
    # Building and serving the web version only (run-web.sh): no browser, no test libraries.
    --web-build) PACKAGES=("${BUILD[@]}" "${WEB_BUILD[@]}") ;;
    # Sanitizer and fuzzing tool chain for the test command, the virtual X server and its
    # window tool for the tests in a real window, and Debian's judges of the package: AppStream,
    # desktop-file and lintian checks, and dpkg-shlibdeps, which finds the package's dependencies
    # from the libraries it links.
    --dev) PACKAGES+=(clang libclang-rt-dev clang-format python3 xvfb xdotool appstream desktop-file-utils lintian dpkg-dev) ;;
    # The web version: Debian's emscripten, the source-package tools that fetch its libraries'
    # sources, the browser its tests run in and the DevTools client they drive it with.
    --web) PACKAGES+=("${WEB_BUILD[@]}" chromium python3-websocket python3-pil) ;;
  esac
done
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
# Another install on the machine holds the package lock: wait for it rather than fail.
wait_lock=(-o DPkg::Lock::Timeout=600)
if [ "$(id -u)" -eq 0 ]; then
  apt-get "${wait_lock[@]}" update -qq && DEBIAN_FRONTEND=noninteractive apt-get "${wait_lock[@]}" install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null || command -v sudo >/dev/null 2>&1; then
  sudo apt-get "${wait_lock[@]}" update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get "${wait_lock[@]}" install -y -qq "${missing[@]}"
else
  echo "Cannot install packages (not root and no sudo). Please install: ${missing[*]}" >&2
  exit 1
fi
