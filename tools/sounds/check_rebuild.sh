#!/usr/bin/env bash
# Rebuilds every sound into a scratch folder and compares it byte for byte with assets/snd/.
# Exit status 0 when all match; names each differing or missing file otherwise.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
snd="$here/../../assets/snd"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
python3 "$here/make_sounds.py" --out "$tmp" >/dev/null
status=0
while IFS= read -r f; do
    rel="${f#"$tmp"/}"
    if [ ! -f "$snd/$rel" ]; then
        echo "missing in assets/snd: $rel"; status=1
    elif ! cmp -s "$f" "$snd/$rel"; then
        echo "differs: $rel"; status=1
    fi
done < <(find "$tmp" -name '*.wav' | sort)
[ $status -eq 0 ] && echo "all $(find "$tmp" -name '*.wav' | wc -l) sounds rebuild byte for byte"
exit $status
