#!/usr/bin/env python3
"""Stages the web version: the page's files (web/) and the program's (doctor.js, doctor.wasm and the
data packages *.data with their loaders) into one folder, each also gzip-compressed beside it.

The output depends on the content only, so two builds of one tree stage the same bytes: the data
packager's random package id is replaced by a hash of its package, and the offline worker gets
the list of files with a hash of each and a version made of them.

  stage.py APP_BUILD_FOLDER SITE_FOLDER [--web WEB_FOLDER]"""
import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# Fetched only by the players who need them (the CJK font for jp, cn, tw and kr): the offline
# worker keeps them when they are first fetched instead of at install.
LATER = {"cjk.data", "cjk.js"}
UUID = re.compile(rb'"package_uuid":\s*"[0-9a-f-]{36}"')


def digest(data):
    return hashlib.sha256(data).hexdigest()


def stage(app, site, web):
    if os.path.isdir(site):
        shutil.rmtree(site)
    os.makedirs(site)
    for name in sorted(os.listdir(web)):
        shutil.copyfile(os.path.join(web, name), os.path.join(site, name))
    program = ["doctor.js", "doctor.wasm"] + sorted(n for n in os.listdir(app) if n.endswith(".data"))
    program += sorted(n[:-5] + ".js" for n in program if n.endswith(".data") and n != "doctor.data")
    # Programs of their own beside it (the raster workers), when the build makes them.
    program += [n for n in ("raster_worker.js", "raster_worker.wasm") if os.path.exists(os.path.join(app, n))]
    for name in program:
        with open(os.path.join(app, name), "rb") as f:
            data = f.read()
        if name.endswith(".js") and not name.startswith("raster_worker"):
            package = "doctor.data" if name == "doctor.js" else name[:-3] + ".data"
            with open(os.path.join(app, package), "rb") as f:
                package_id = digest(f.read())
            pid = f"{package_id[0:8]}-{package_id[8:12]}-{package_id[12:16]}-{package_id[16:20]}-{package_id[20:32]}"
            data = UUID.sub(b'"package_uuid":"' + pid.encode() + b'"', data)
        with open(os.path.join(site, name), "wb") as f:
            f.write(data)
    files = {}
    for name in sorted(os.listdir(site)):
        if name == "sw.js":
            continue
        with open(os.path.join(site, name), "rb") as f:
            files[name] = "later" if name in LATER else digest(f.read())[:16]
    files["./"] = files["index.html"]
    version = digest(json.dumps(files, sort_keys=True).encode())[:12]
    worker = os.path.join(site, "sw.js")
    with open(worker) as f:
        text = f.read()
    text = text.replace("@VERSION@", version).replace("@FILES@", json.dumps(files, sort_keys=True))
    with open(worker, "w") as f:
        f.write(text)
    for name in sorted(os.listdir(site)):
        if name.endswith(".png"):
            continue
        path = os.path.join(site, name)
        with open(path, "rb") as f:
            data = f.read()
        # mtime 0 and no name: the compressed copy depends on the content only.
        with open(path + ".gz", "wb") as out, gzip.GzipFile(filename="", mode="wb", fileobj=out, compresslevel=9,
                                                            mtime=0) as z:
            z.write(data)
    return version


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("app")
    ap.add_argument("site")
    ap.add_argument("--web", default=os.path.join(ROOT, "web"))
    a = ap.parse_args()
    print(stage(a.app, a.site, a.web))
    return 0


if __name__ == "__main__":
    sys.exit(main())
