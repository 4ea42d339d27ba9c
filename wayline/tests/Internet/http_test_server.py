#!/usr/bin/python3
"""Scripted HTTP(S) server for the HTTP layer's tests.

Listens on 127.0.0.1 (port 0 unless --port), prints the port on the first
line of stdout and serves until stdin closes or --lifetime seconds pass.

Routes (GET or POST):
  /echo                      the request line, headers and body as text
  /bytes?n=N&step=K&delay=MS N pattern bytes in writes of K, MS ms apart
                             (hex=HEX: those bytes instead of the pattern)
  /stall?s=S                 headers, 10 of 100 bytes, then S seconds of silence
  /status?code=C             204, 302 (Location: /echo) or 503 with a body
  /hdr?h=Name:Value&body=T   the given header lines and body
  /rodid?c=p:HEX&c=z:HEX     "RODID" chunks, plain (p) or LZMA (z) payloads;
                             enc=... sets X-TQ7-ENCODING (default Chunked),
                             raw=HEX sends that body instead
  /range                     5000 pattern bytes, honouring "Range: bytes=N-"
  /stats                     number of connections accepted so far
"""
import argparse
import http.server
import lzma
import os
import socket
import ssl
import struct
import sys
import threading
import time
import urllib.parse

PATTERN = bytes(i % 251 for i in range(1 << 20))
connections = 0
connections_lock = threading.Lock()


def varint(n):
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        out.append(b | 0x80 if n else b)
        if not n:
            return bytes(out)


def lzma_chunk(data):
    """One LZMA chunk: 5 property bytes, the real uint64 size, the stream."""
    packed = lzma.compress(data, format=lzma.FORMAT_ALONE,
                           filters=[{"id": lzma.FILTER_LZMA1, "dict_size": 1 << 16}])
    return packed[:5] + struct.pack("<Q", len(data)) + packed[13:]


def rodid(chunks):
    body = bytearray()
    for kind, hexdata in chunks:
        data = bytes.fromhex(hexdata)
        if kind == "z":
            payload = b"".join(lzma_chunk(part) for part in data.split(b"|"))
            compression = 1
        else:
            payload, compression = data, 0
        body += b"RODID" + varint(len(payload)) + varint(compression) + payload
    return bytes(body)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def setup(self):
        global connections
        super().setup()
        try:
            self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        except OSError:
            pass
        with connections_lock:
            connections += 1

    def reply(self, code, body=b"", headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        if code != 204:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body and code != 204:
            self.wfile.write(body)

    def body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n else b""

    def do_POST(self):
        self.handle_any(self.body())

    def do_GET(self):
        self.handle_any(b"")

    def handle_any(self, body):
        url = urllib.parse.urlsplit(self.path)
        q = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        arg = lambda k, d=None: q.get(k, [d])[0]
        route = url.path
        if route == "/echo":
            text = "%s %s\n" % (self.command, self.path)
            text += "".join("%s: %s\n" % (k, v) for k, v in self.headers.items())
            self.reply(200, text.encode() + b"\n" + body)
        elif route == "/bytes":
            n, step, delay = int(arg("n", "100")), int(arg("step", "0")), int(arg("delay", "0"))
            data = PATTERN[:n] if n <= len(PATTERN) else bytes(n)
            if arg("hex") is not None:
                data = bytes.fromhex(arg("hex"))
                n = len(data)
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            step = step or n or 1
            try:
                for i in range(0, n, step):
                    self.wfile.write(data[i:i + step])
                    self.wfile.flush()
                    if delay:
                        time.sleep(delay / 1000.0)
            except OSError:
                pass
        elif route == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            end = time.time() + min(float(arg("s", "5")), 20.0)
            self.connection.settimeout(0.1)
            while time.time() < end:
                try:
                    if self.connection.recv(1, socket.MSG_PEEK) == b"":
                        break  # the client went away
                except socket.timeout:
                    pass
                except OSError:
                    break
            self.close_connection = True
        elif route == "/status":
            code = int(arg("code", "200"))
            if code == 302:
                self.reply(302, b"moved", [("Location", "/echo")])
            elif code == 204:
                self.reply(204)
            else:
                self.reply(code, b"status body")
        elif route == "/hdr":
            headers = [tuple(h.split(":", 1)) for h in q.get("h", [])]
            self.send_response(200)
            for name, value in headers:
                self.send_header(name, value.strip())
            if not any(n.lower() == "content-length" for n, _ in headers):
                self.send_header("Content-Length", str(len(arg("body", "").encode())))
            self.end_headers()
            self.wfile.write(arg("body", "").encode())
        elif route == "/rodid":
            if arg("raw") is not None:
                payload = bytes.fromhex(arg("raw"))
            else:
                payload = rodid([c.split(":", 1) for c in q.get("c", [])])
            self.reply(200, payload, [("X-TQ7-ENCODING", arg("enc", "Chunked"))])
        elif route == "/range":
            data = PATTERN[:5000]
            rng = self.headers.get("Range", "")
            if rng.startswith("bytes=") and rng.endswith("-"):
                start = int(rng[6:-1])
                self.reply(206, data[start:],
                           [("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))])
            else:
                self.reply(200, data)
        elif route == "/stats":
            with connections_lock:
                self.reply(200, str(connections).encode())
        else:
            self.reply(404, b"no such route")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--lifetime", type=float, default=120.0)
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    if args.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    # Serve until the test closes our stdin, or the lifetime ends.
    def watch_stdin():
        while sys.stdin.read(1) != "":
            pass
        os._exit(0)
    threading.Thread(target=watch_stdin, daemon=True).start()
    time.sleep(args.lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
