#!/usr/bin/env python3
"""Local web peer of the HTTP client tests, on 127.0.0.1 only.

Usage: web_test_server.py <work folder>
Prints "<http port> <https port> <trusted CA file> <untrusted CA file>" as its first stdout line.
The first path segment picks the answer ("pkg" the firmware package service, "pkgfiles" its files, "pkgdir"
the same files as an Apache listing, "pkgstall" a list that never comes, "fwsvc" the
firmware list and image service, each answering from files the test wrote into the work folder; POST
"quordesk/bugreports/bugreport.php" the report upload, POST "quordesk/bugreports/reports.php?cmd=getstatus" the
report states; "tiles/<mode>/<z>/<x>/<y>.<ext>" map tiles: mode "ok" a 1x1 PNG whose colour is (z, x, y) modulo
256, "404", "403", "map" a 256x256 PNG of that colour with a grid, "junk" a 200 with an HTML body, "empty" a 200 without body, "big" a body over 2 MiB, "stall" headers and nothing more); "truncated" a body that breaks
off; "redirecthttp/<rest>" a redirect to "/<rest>" on the plain server (a POST is sent on with 307); "files/<path>" the files below the work folder's "files" (404 when missing, ".slow" names trickle); POST "capture" answers 201 with its parts in order ("name|file name|content" lines); requests with an absolute URI (a proxy's view) are recorded
with their Proxy-Authorization header and then answered like direct ones; a CONNECT is recorded the same way
and refused. GET /_log returns the record.
"""
import email.parser
import email.policy
import http.server
import json
import os
import socketserver
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse
import struct
import zlib

LISTING = (
    "k7_firmware_1.2.31.zip|123456|2014-01-06 12:30:05\n"
    "k7_firmware_1.2.30.zip||2014-01-05 10:00:00\n"
    "readme.txt|12|2014-01-01 00:00:00\n"
)
IMAGE = b"PK\x03\x04" + bytes(range(256)) * 8
HEX = b":0400000001020304F2\n:00000001FF\n"

def tile_png(red, green, blue):
    """A 1x1 RGB PNG of that colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)
    pixels = zlib.compress(bytes([0, red % 256, green % 256, blue % 256]))
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b"")


def map_png(z, x, y):
    """A 256x256 RGB PNG: a light fill whose colour is (z, x, y) modulo 256 with a dark grid every 32 px."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", 256, 256, 8, 2, 0, 0, 0)
    fill = bytes([z % 256, x % 256, y % 256])
    line = bytes([90, 90, 90])
    plain = b"\x00" + b"".join(line if c % 32 == 0 else fill for c in range(256))
    grid = b"\x00" + line * 256
    raw = b"".join(grid if r % 32 == 0 else plain for r in range(256))
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


RECORD = []
RECORD_LOCK = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        target = self.path
        if target.startswith("http://") or target.startswith("https://"):
            with RECORD_LOCK:
                RECORD.append("%s %s | %s" % (self.command, target, self.headers.get("Proxy-Authorization", "")))
            target = urllib.parse.urlsplit(target)._replace(scheme="", netloc="").geturl()
        url = urllib.parse.urlsplit(target)
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        parts = [p for p in url.path.split("/") if p]
        scenario = parts[0] if parts else ""
        with RECORD_LOCK:
            RECORD.append("GET " + target + " | " + self.headers.get("User-Agent", ""))

        if scenario == "_log":
            with RECORD_LOCK:
                text = "\n".join(RECORD) + "\n"
            self.answer(200, text.encode())
        elif scenario == "ok":
            if query.get("cmd") == ["list"]:
                self.answer(200, LISTING.encode(), [("Content-Type", "text/plain")])
            else:
                self.answer(200, IMAGE, [("Content-Disposition", 'attachment; filename="k7_firmware_1.2.31.zip"')])
        elif scenario == "hex":
            self.answer(200, HEX, [("Content-Disposition", 'attachment; filename="bl.hex"')])
        elif scenario == "served":
            # A file the test put into the work folder, named in the headers as it is named there.
            name = parts[1] if len(parts) == 2 else ""
            path = os.path.join(WORK, "served-" + name)
            try:
                with open(path, "rb") as f:
                    body = f.read()
            except OSError:
                body = None
            if body is None or name in ("", ".", ".."):
                self.answer(404, b"no such file " + name.encode())
            else:
                self.answer(200, body, [("Content-Disposition", 'attachment; filename="%s"' % name)])
        elif scenario == "noname":
            self.answer(200, IMAGE, [("Content-Disposition", "attachment; filename=bl.hex")])
        elif scenario == "slash":
            self.answer(200, IMAGE, [("Content-Disposition", 'attachment; filename="../k7_firmware_1.2.31.zip"')])
        elif scenario == "empty404":
            self.answer(404)
        elif scenario == "body404":
            self.answer(404, b"no such firmware\nask again later", [("Content-Type", "text/plain")])
        elif scenario == "one":
            self.answer(200, b"x", [("Content-Disposition", 'attachment; filename="bl.hex"')])
        elif scenario == "redirect":
            rest = "/" + "/".join(["ok"] + parts[1:]) + ("?" + url.query if url.query else "")
            self.answer(302, b"", [("Location", rest)])
        elif scenario == "redirecthttp":
            # From either server to the plain one, path and query kept after the scenario.
            rest = "/" + "/".join(parts[1:]) + ("?" + url.query if url.query else "")
            self.answer(302, b"", [("Location", "http://127.0.0.1:%d%s" % (PLAIN_PORT, rest))])
        elif scenario == "redirectftp":
            self.answer(302, b"", [("Location", "ftp://127.0.0.1/k7_firmware_1.2.31.zip")])
        elif scenario == "redirectloop":
            self.answer(302, b"", [("Location", url.path)])
        elif scenario == "stall":
            # Headers and a first part of the body, then nothing while the connection lives.
            self.send_response(200)
            self.send_header("Content-Length", str(len(IMAGE)))
            self.send_header("Content-Disposition", 'attachment; filename="k7_firmware_1.2.31.zip"')
            self.end_headers()
            self.wfile.write(IMAGE[:100])
            self.wfile.flush()
            self.hold()
        elif scenario == "silent":
            self.hold()
        elif scenario == "slow":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.send_header("Content-Disposition", 'attachment; filename="k7_firmware_1.2.31.zip"')
            self.end_headers()
            try:
                for _ in range(100000):
                    self.wfile.write(b"s")
                    self.wfile.flush()
                    time.sleep(0.05)
            except OSError:
                pass
        elif scenario == "files":
            # The data-file service: "files/<path>" answers WORK/files/<path>; a name ending in ".slow"
            # trickles 20 bytes a second.
            rel = "/".join(parts[1:])
            path = os.path.join(WORK, "files", rel)
            if ".." in parts or not rel or not os.path.isfile(path):
                self.answer(404, b"no such file")
                return
            with open(path, "rb") as f:
                body = f.read()
            if rel.endswith(".slow"):
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                try:
                    for i in range(len(body)):
                        self.wfile.write(body[i:i + 1])
                        self.wfile.flush()
                        time.sleep(0.05)
                except OSError:
                    pass
            else:
                self.answer(200, body, [("Content-Type", "application/octet-stream")])
        elif scenario == "truncated":
            # Announces more than it sends, then hangs up.
            self.send_response(200)
            self.send_header("Content-Length", "10000")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"t" * 4000)
            self.wfile.flush()
            self.close_connection = True
        elif scenario == "big":
            size = int(query.get("size", ["100000"])[0])
            self.answer(200, b"b" * size, [("Content-Disposition", 'attachment; filename="big.bin"')])
        elif scenario == "bigchunked":
            size = int(query.get("size", ["100000"])[0])
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            chunk = b"c" * 1000
            for _ in range(size // 1000):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
            self.wfile.write(b"0\r\n\r\n")
        elif scenario == "bigheader":
            self.answer(200, b"ok", [("X-Filler-%d" % i, "f" * 1000) for i in range(100)])
        elif scenario == "tiles":
            mode = parts[1] if len(parts) > 1 else ""
            numbers = [int(p.split(".")[0]) if p.split(".")[0].isdigit() else 0 for p in parts[2:5]]
            if mode == "ok" and len(numbers) == 3:
                self.answer(200, tile_png(*numbers), [("Content-Type", "image/png")])
            elif mode == "map" and len(numbers) == 3:
                self.answer(200, map_png(*numbers), [("Content-Type", "image/png")])
            elif mode == "junk":
                self.answer(200, b"<html>not a tile</html>", [("Content-Type", "text/html")])
            elif mode == "404":
                self.answer(404, b"no such tile")
            elif mode == "403":
                self.answer(403, b"forbidden")
            elif mode == "empty":
                self.answer(200)
            elif mode == "big":
                self.answer(200, b"t" * (2 * 1024 * 1024 + 1), [("Content-Type", "image/png")])
            elif mode == "stall":
                self.send_response(200)
                self.send_header("Content-Length", "1000")
                self.end_headers()
                self.wfile.flush()
                self.hold()
            else:
                self.answer(404, b"unknown tile mode")
        elif scenario == "release":
            name = parts[1] if len(parts) > 1 else ""
            path = os.path.join(WORK, "release-" + name + ".json")
            try:
                with open(path, "rb") as f:
                    body = f.read()
            except OSError:
                body = b""
            self.answer(200 if body else 404, body, [("Content-Type", "application/json")])
        elif scenario == "pkg":
            # The package service: its list ("pkg-list.txt") and the base address of its files.
            command = query.get("command", [""])[0]
            if query.get("type") != ["k7firmware"]:
                self.answer(400, b"unknown type")
            elif command == "list":
                self.answer_work_file("pkg-list.txt", [("Content-Type", "text/plain")])
            elif command == "url":
                # "pkg-url.txt", when the test wrote one, stands for a service that names another address.
                host = self.headers.get("Host", "127.0.0.1")
                if os.path.exists(os.path.join(WORK, "pkg-url.txt")):
                    self.answer_work_file("pkg-url.txt", [("Content-Type", "text/plain")])
                else:
                    self.answer(200, ("%s://%s/pkgfiles" % (self.scheme(), host)).encode(),
                                [("Content-Type", "text/plain")])
            elif command == "path":
                # "pkg-path.txt", when the test wrote one, stands for a service that names another address.
                host = self.headers.get("Host", "127.0.0.1")
                if os.path.exists(os.path.join(WORK, "pkg-path.txt")):
                    self.answer_work_file("pkg-path.txt", [("Content-Type", "text/plain")])
                else:
                    self.answer(200, ("%s://%s/capture" % (self.scheme(), host)).encode(),
                                [("Content-Type", "text/plain")])
            else:
                self.answer(400, b"unknown command")
        elif scenario == "pkgdir":
            # The package files as a plain server shows them: an Apache listing of the work folder's
            # "pkg-*.zip" files, and the files below it.
            if len(parts) >= 2 and parts[1]:
                self.answer_work_file("pkg-" + parts[1], [("Content-Type", "application/zip")])
            else:
                rows = []
                for name in sorted(os.listdir(WORK)):
                    if name.startswith("pkg-") and name.endswith(".zip"):
                        size = os.path.getsize(os.path.join(WORK, name))
                        rows.append('<tr><td><a href="%s">%s</a></td><td align="right">2014-01-06 12:30  </td>'
                                    '<td align="right">%d</td><td>&nbsp;</td></tr>' % (name[4:], name[4:], size))
                body = ("<html><body><table>\n" + "\n".join(rows) + "\n</table></body></html>\n").encode()
                self.answer(200, body, [("Content-Type", "text/html")])
        elif scenario == "pkgstall":
            # A package service that never answers its list.
            time.sleep(60)
        elif scenario == "pkgfiles":
            self.answer_work_file("pkg-" + (parts[1] if len(parts) == 2 else ""),
                                  [("Content-Type", "application/zip")])
        elif scenario == "fwsvc":
            # The firmware service: "cmd=list" answers "fwsvc-list.json"; "cmd=gethex" the image
            # "fwsvc-<version>.zip", announced under the package's name.
            command = query.get("cmd", [""])[0]
            if command == "list":
                self.answer_work_file("fwsvc-list.json", [("Content-Type", "application/json")])
            elif command == "gethex":
                version = query.get("version", [""])[0]
                self.answer_work_file("fwsvc-" + version + ".zip",
                                      [("Content-Disposition", 'attachment; filename="k7_firmware_%s.zip"' % version)])
            else:
                self.answer(400, b"unknown command")
        else:
            self.answer(404, b"unknown scenario " + scenario.encode())

    def do_CONNECT(self):
        # A tunnel asked of this server as a proxy: recorded with its Proxy-Authorization header, refused.
        with RECORD_LOCK:
            RECORD.append("CONNECT %s | %s" % (self.path, self.headers.get("Proxy-Authorization", "")))
        self.answer(502, b"no tunnels here")

    def read_form(self):
        """The multipart body as {name: (filename, bytes)}."""
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length)
        head = ("Content-Type: %s\r\n\r\n" % self.headers.get("Content-Type", "")).encode()
        message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head + body)
        form = {}
        self.form_order = []
        if message.is_multipart():
            for part in message.iter_parts():
                name = part.get_param("name", header="content-disposition")
                form[name] = (part.get_filename(), part.get_payload(decode=True) or b"")
                self.form_order.append((name, part.get_filename(), form[name][1]))
        return form

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        form = self.read_form()
        with RECORD_LOCK:
            RECORD.append("POST " + self.path + " | " + " ".join(sorted(form.keys())))
        if url.path.startswith("/redirecthttp/"):
            # A form sent on to the plain server, kept a POST (307), path and query kept after the scenario.
            rest = url.path[len("/redirecthttp"):] + ("?" + url.query if url.query else "")
            self.answer(307, b"", [("Location", "http://127.0.0.1:%d%s" % (PLAIN_PORT, rest))])
        elif url.path == "/capture":
            # Every part in the order received: "name|file name|bytes as UTF-8", one a line, also as the answer.
            lines = ["%s|%s|%s" % (name, filename or "", payload.decode("utf-8", "replace"))
                     for name, filename, payload in self.form_order]
            text = ("\n".join(lines) + "\n").encode()
            with open(os.path.join(WORK, "capture.txt"), "wb") as f:
                f.write(text)
            self.answer(201, text, [("Content-Type", "text/plain")])
        elif url.path == "/quordesk/bugreports/bugreport.php":
            # The answer is chosen by the work file "bugreport-mode": ok (default), upload_error,
            # bad_extension, garbage, nothing, silent.
            try:
                with open(os.path.join(WORK, "bugreport-mode")) as f:
                    mode = f.read().strip()
            except OSError:
                mode = "ok"
            upload = form.get("uploadedfile", (None, b""))
            if upload[0]:
                with open(os.path.join(WORK, "received.zip"), "wb") as f:
                    f.write(upload[1])
            with open(os.path.join(WORK, "received-fields.txt"), "w") as f:
                f.write("filename=%s\nstatus=%s\n" % (upload[0] or "", form.get("status", (None, b""))[1].decode()))
            if mode == "silent":
                self.hold()
            elif mode == "nothing":
                self.answer(200)
            elif mode == "garbage":
                self.answer(200, b"<html>internal error</html>")
            elif mode == "ok":
                with RECORD_LOCK:
                    count = sum(1 for line in RECORD if "bugreport.php" in line)
                key = "K%03d" % count
                host = self.headers.get("Host", "127.0.0.1")
                link = "http://%s/quordesk/bugreports/report/%s\n" % (host, key)
                self.answer(200, json.dumps({"retcode": "ok", "link": link, "key": key}).encode())
            else:
                self.answer(200, json.dumps({"retcode": mode}).encode())
        elif url.path == "/quordesk/bugreports/reports.php" and query.get("cmd") == ["getstatus"]:
            keys = sorted(v[1].decode() for k, v in form.items() if k.startswith("keys["))
            with open(os.path.join(WORK, "status-request.txt"), "w") as f:
                f.write("\n".join(keys))
            if os.path.exists(os.path.join(WORK, "reports-status-late")):
                time.sleep(1)
            self.answer_work_file("reports-status.json", [("Content-Type", "application/json")])
        else:
            self.answer(404, b"unknown handler")

    def answer_work_file(self, name, headers):
        if not name or "/" in name or "\\" in name or name.startswith("."):
            self.answer(404, b"no such file")
            return
        try:
            with open(os.path.join(WORK, name), "rb") as f:
                body = f.read()
        except OSError:
            self.answer(404, b"no such file")
            return
        self.answer(200, body, headers)

    def scheme(self):
        """The scheme this request came over: the addresses a service names keep it."""
        return "https" if isinstance(self.connection, ssl.SSLSocket) else "http"

    def hold(self):
        # Tells a test that waits for it that an answer is now stalled (the file "holding" counts them),
        # then holds longer than any test waits; the thread is a daemon and ends with the server.
        with HOLD_LOCK:
            path = os.path.join(WORK, "holding")
            count = 0
            if os.path.exists(path):
                with open(path) as f:
                    count = int(f.read() or "0")
            with open(path + ".new", "w") as f:
                f.write(str(count + 1))
            os.replace(path + ".new", path)
        time.sleep(300)


HOLD_LOCK = threading.Lock()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # Clients that hang up early (cancel, bounds, refused certificates) are part of the tests.
        pass


def run(args, cwd):
    subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(folder):
    for ca in ("ca", "other-ca"):
        run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-days", "2", "-subj", "/CN=test " + ca,
             "-keyout", ca + ".key", "-out", ca + ".pem"], folder)
    run(["openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-subj", "/CN=127.0.0.1",
         "-keyout", "server.key", "-out", "server.csr"], folder)
    with open(os.path.join(folder, "san.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\n")
    run(["openssl", "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
         "-days", "2", "-extfile", "san.ext", "-out", "server.pem"], folder)


def main():
    global WORK
    WORK = os.path.abspath(sys.argv[1])
    make_certificates(WORK)
    global PLAIN_PORT
    plain = Server(("127.0.0.1", 0), Handler)
    PLAIN_PORT = plain.server_address[1]
    secure = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(WORK, "server.pem"), os.path.join(WORK, "server.key"))
    secure.socket = context.wrap_socket(secure.socket, server_side=True)
    for server in (plain, secure):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print("%d %d %s %s" % (plain.server_address[1], secure.server_address[1], os.path.join(WORK, "ca.pem"),
                           os.path.join(WORK, "other-ca.pem")), flush=True)
    # Ends when the test closes our stdin or kills us.
    try:
        sys.stdin.read()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
