#!/usr/bin/env bash
# Builds the web version (installing the Debian packages building and serving need, building its
# libraries once into a cache outside the clone) and serves it; open the printed address.
#   ./run-web.sh [--host ADDRESS] [--port N] [--jobs N]
# --host 0.0.0.0 serves on every network of this machine (a tablet on the home network; see the
# README for what must be HTTPS there). GAME_WEB_PORT and GAME_JOBS are the defaults of
# --port and --jobs (jobs: the number of cores).
set -euo pipefail
cd "$(dirname "$0")"
host=127.0.0.1
port="${GAME_WEB_PORT:-8080}"
jobs="${GAME_JOBS:-$(nproc)}"
while [ $# -gt 0 ]; do
  case "$1" in
    --host) host="$2"; shift 2 ;;
    --port) port="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    *) echo "usage: run-web.sh [--host ADDRESS] [--port N] [--jobs N]" >&2; exit 2 ;;
  esac
done
GAME_WEB_JOBS="$jobs" GAME_WEB_PACKAGES=build tools/web/build.sh
exec python3 tools/web/serve.py --host "$host" --port "$port" build-web/site
