#!/usr/bin/env python3
"""The package's documents, made at build time so that they never drift from their sources.

  docfiles.py man BINARY VERSION DATE OUT.6.gz
      the manual page, its options taken from what `BINARY --help` prints
  docfiles.py changelog CHANGELOG.md PACKAGE MAINTAINER OUT.gz
      CHANGELOG.md in Debian's changelog format (a native package's changelog.gz)

Both are compressed as Debian wants them: gzip at its best, without a name or a time inside.
"""
import email.utils
import gzip
import re
import subprocess
import sys
from datetime import datetime, timezone


def write_gz(path, text):
    with open(path, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as gz:
        gz.write(text.encode("utf-8"))


def roff(text):
    return text.replace("\\", "\\e").replace("-", "\\-")


def manpage(binary, version, date):
    out = subprocess.run([binary, "--help"], check=True, capture_output=True, text=True).stdout
    options = []
    for line in out.splitlines()[1:]:
        m = re.match(r"^\s+(\S.*?)\s{2,}(\S.*)$", line)
        if not m:
            sys.exit("docfiles: cannot read the option line: " + line)
        options.append(m.groups())
    if not options:
        sys.exit("docfiles: " + binary + " --help listed no options")
    page = [
        '.TH DOCTOR 6 "%s" "doctor %s" "Games"' % (date, version),
        ".SH NAME",
        "doctor \\- a doctor game for young children",
        ".SH SYNOPSIS",
        ".B doctor",
        "[\\fIOPTION\\fR]...",
        ".SH DESCRIPTION",
        "Pick a tool from the doctor's bag, move it over the little injuries of the children in the",
        "doctor's room and watch them heal. Without options the game opens its window on the title",
        "screen. Escape is the back key, F11 toggles full screen.",
        ".SH OPTIONS",
    ]
    for names, meaning in options:
        page += [".TP", "\\fB" + roff(names) + "\\fR", roff(meaning)]
    page += [
        ".SH ENVIRONMENT",
        ".TP",
        ".B GAME_ASSETS",
        "the folder of the game's assets, instead of the installed one",
        ".TP",
        ".B GAME_PREFS_DIR",
        "the folder of the preferences file, instead of the user's data folder",
        ".SH FILES",
        ".TP",
        ".I ~/.local/share/brenvolk/doctor/prefs.json",
        "the players' progress and the settings",
        ".TP",
        ".I ~/.cache/brenvolk/doctor/pictures",
        "pictures drawn once and kept for a faster start; safe to delete",
        ".SH PRIVACY",
        "The game sends nothing anywhere and has no advertising identifier; see",
        ".I /usr/share/doc/doctor/PRIVACY.md",
        "",
    ]
    return "\n".join(page)


def changelog(source, package, maintainer):
    entries, current = [], None
    for line in open(source, encoding="utf-8"):
        head = re.match(r"^## (\d+\.\d+\.\d+) - (\d{4}-\d{2}-\d{2})\s*$", line)
        if head:
            current = {"version": head[1], "date": head[2], "items": []}
            entries.append(current)
        elif current and line.startswith("- "):
            current["items"].append(line[2:].strip())
        elif current and line.startswith("  ") and current["items"]:
            current["items"][-1] += " " + line.strip()
    if not entries:
        sys.exit("docfiles: " + source + " has no release (a line like '## 1.0.0 - 2027-01-02')")
    out = []
    for e in entries:
        if not e["items"]:
            sys.exit("docfiles: release " + e["version"] + " lists no change")
        when = datetime.strptime(e["date"], "%Y-%m-%d").replace(hour=12, tzinfo=timezone.utc)
        out.append("%s (%s) unstable; urgency=medium\n" % (package, e["version"]))
        for item in e["items"]:
            words, line = item.split(), "  *"
            for w in words:
                if len(line) + 1 + len(w) > 78:
                    out.append(line)
                    line = "   "
                line += " " + w
            out.append(line)
        out.append("\n -- %s  %s\n" % (maintainer, email.utils.format_datetime(when)))
    return "\n".join(out)


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "man":
        write_gz(sys.argv[5], manpage(sys.argv[2], sys.argv[3], sys.argv[4]))
    elif len(sys.argv) == 6 and sys.argv[1] == "changelog":
        write_gz(sys.argv[5], changelog(sys.argv[2], sys.argv[3], sys.argv[4]))
    else:
        sys.exit(__doc__)
