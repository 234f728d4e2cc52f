#!/usr/bin/env python3
"""Serves the staged web version, by default on 127.0.0.1, sending the precompressed .gz copy of a
file when the browser accepts gzip. Every answer carries validators (ETag from the content,
Last-Modified), and a request that names them gets "304 Not Modified" while the file is unchanged,
so a returning browser or the offline worker's update fetches only what changed.

  serve.py [--host ADDRESS] [--port N] [SITE_FOLDER]

--host 0.0.0.0 serves every network the machine is on (a tablet on the same network)."""
import argparse
import email.utils
import functools
import hashlib
import http.server
import os
import socket
import sys
import threading

_tags = {}
_tags_lock = threading.Lock()


def content_tag(path, st):
    """The ETag of a file: a hash of its bytes, so that a rebuild that writes the same bytes again
    keeps it (a tag from the modification time would not)."""
    key = (path, st.st_mtime_ns, st.st_size)
    with _tags_lock:
        tag = _tags.get(key)
    if tag is None:
        h = hashlib.sha256()
        with open(path, "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                h.update(block)
        tag = '"' + h.hexdigest()[:24] + '"'
        with _tags_lock:
            _tags[key] = tag
    return tag


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json", ".data": "application/octet-stream"}
    # Called with (path, status, body bytes) after each answer; the tests count what is sent.
    on_sent = None

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?", 1)[0].endswith("/"):
                return super().send_head()  # the redirect to the folder's address
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404, "File not found")
            return None
        sent, encoding = path, None
        if os.path.isfile(path + ".gz") and "gzip" in self.headers.get("Accept-Encoding", ""):
            sent, encoding = path + ".gz", "gzip"
        try:
            f = open(sent, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        st = os.fstat(f.fileno())
        tag = content_tag(sent, st)
        if encoding:
            tag = tag[:-1] + '-gz"'
        modified = email.utils.formatdate(int(st.st_mtime), usegmt=True)
        if self.not_modified(tag, st.st_mtime):
            f.close()
            self.send_response(304)
            self.send_header("ETag", tag)
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            self.count(304, 0)
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(st.st_size))
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", modified)
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        self.count(200, st.st_size if self.command == "GET" else 0)
        return f

    def not_modified(self, tag, mtime):
        match = self.headers.get("If-None-Match")
        if match is not None:
            return tag in [t.strip() for t in match.split(",")] or match.strip() == "*"
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                return int(mtime) <= email.utils.parsedate_to_datetime(since).timestamp()
            except (TypeError, ValueError, IndexError, OverflowError):
                return False
        return False

    def count(self, status, size):
        if self.on_sent:
            self.on_sent(self.path.split("?", 1)[0], status, size)

    def end_headers(self):
        # Every answer is checked again before use: the validators make that check cheap.
        if not self._headers_buffer or b"Cache-Control" not in b"".join(self._headers_buffer):
            self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("GAME_WEB_QUIET") != "1":
            super().log_message(fmt, *args)


def local_addresses():
    """The machine's addresses on its networks, for the printed links (best effort)."""
    found = set()
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect(("192.0.2.1", 9))  # a documentation address: nothing is sent
            found.add(s.getsockname()[0])
    except OSError:
        pass
    return sorted(a for a in found if not a.startswith("127."))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("site", nargs="?", default="build-web/site")
    a = ap.parse_args()
    handler = functools.partial(Handler, directory=a.site)
    with http.server.ThreadingHTTPServer((a.host, a.port), handler) as httpd:
        port = httpd.server_address[1]
        hosts = local_addresses() if a.host in ("0.0.0.0", "") else [a.host]
        for h in hosts or [a.host]:
            print(f"serving {a.site} at http://{h}:{port}/", flush=True)
        try:
            httpd.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
