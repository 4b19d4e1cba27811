"""Serves a folder on 127.0.0.1 with the types the page needs (JavaScript
modules, WebAssembly, fonts, the manifest) and prints the URL on its first
line. A file with a .br or .gz beside it (web/build writes them) is sent
compressed to a browser that accepts that encoding, as nginx's
brotli_static and gzip_static do; to any other, as it is.

Usage: serve.py FOLDER PORT   (PORT 0 picks a free one)

A port that is taken, or one that is not a port, is told in one line on
standard error, with status 1 or 2; Ctrl+C ends the server with status 130,
as a shell reports a program that SIGINT ended.
"""
import email.utils
import errno
import functools
import http.server
import os
import sys
import threading

# The encodings of the copies beside a file, in the order they are preferred.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted_encodings(header):
    """The codings an Accept-Encoding header accepts (q above 0)."""
    accepted = set()
    for item in header.split(","):
        name, _, params = item.strip().partition(";")
        q = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            accepted.add(name.strip().lower())
    return accepted


log_lock = threading.Lock()


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".html": "text/html; charset=utf-8",
        ".txt": "text/plain; charset=utf-8",
        ".js": "text/javascript",
        ".mjs": "text/javascript",
        ".css": "text/css",
        ".wasm": "application/wasm",
        ".woff2": "font/woff2",
        ".webmanifest": "application/manifest+json",
        ".svg": "image/svg+xml",
        ".png": "image/png",
        ".gz": "application/gzip",
        ".br": "application/x-brotli",
    }

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?")[0].endswith("/"):
                return super().send_head()  # the redirect to the folder's URL
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            return super().send_head()
        copies = [(coding, path + suffix) for coding, suffix in ENCODINGS if os.path.isfile(path + suffix)]
        if not copies:
            return super().send_head()
        accepted = accepted_encodings(self.headers.get("Accept-Encoding", ""))
        coding, sent = next(((c, p) for c, p in copies if c in accepted), (None, path))
        modified = int(os.stat(path).st_mtime)
        since = self.headers.get("If-Modified-Since")
        if since and "If-None-Match" not in self.headers:
            try:
                if modified <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.send_response(304)
                    self.send_header("Vary", "Accept-Encoding")
                    self.end_headers()
                    return None
            except (TypeError, ValueError):
                pass
        body = open(sent, "rb")
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if coding:
            self.send_header("Content-Encoding", coding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(os.fstat(body.fileno()).st_size))
        self.send_header("Last-Modified", self.date_time_string(modified))
        self.end_headers()
        return body

    def log_message(self, format, *args):
        # Quiet, unless the page's tests count what is asked for: then each
        # request's path and status, a line each, after the URL's line.
        if os.environ.get("KART_SERVE_LOG_REQUESTS") == "1" and format == '"%s" %s %s':
            with log_lock:
                print(f"request {self.path} {args[1]}", flush=True)


def fail(message, status):
    print(f"web/serve: {message}", file=sys.stderr)
    return status


def main():
    folder, port = sys.argv[1], sys.argv[2]
    if not port.isdigit() or int(port) > 65535:
        return fail(f"{port!r} is not a port (a number from 0 to 65535)", 2)
    handler = functools.partial(Handler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", int(port)), handler)
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            return fail(f"the port {port} is in use; choose another, as in web/serve 8080", 1)
        if error.errno == errno.EACCES:
            return fail(f"the port {port} is not open to this user; choose one above 1023", 1)
        return fail(f"cannot serve on the port {port}: {error.strerror}", 1)
    with server:
        print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            return 130
    return 0


if __name__ == "__main__":
    sys.exit(main())
