#!/usr/bin/python3
"""Scripted loopback server of the online services' tests.

Listens on 127.0.0.1 (HTTPS with --cert/--key), prints the port on the first
line of stdout, then reads control lines on stdin and answers each with
lines on stdout. Ends when stdin closes or --lifetime seconds pass.

Every request is recorded (method, path, headers, raw body; bodies are never
URL-decoded) and answered from the script of its path. A script is a list of
replies; each request takes the next one (see match) and the last one stays. A reply is
a JSON object:
  status      HTTP status (default 200)
  body        body bytes in hex
  length      Content-Length sent (default: the real length)
  gzip        compress the body, with Content-Encoding: gzip and
              X-TQ7-UNCOMPRESSED-SIZE
  cut         send only this many body bytes, then close
  split       write the body in pieces of this many bytes
  delay_ms    wait before answering
  hold        wait until the test releases the reply (hold and hold_after
              wait at most hold_s seconds, 20 unless given)
  hold_after  send this many body bytes, then wait until the test releases
              the rest
  no_headers  close the connection without a reply
  headers_only  send the headers, then close
  headers     further header lines, a list of [name, value]
  chunks      a chunked reply instead of body: a list of [kind, hex], kind
              "p" a plain chunk, "z" an LZMA chunk; sent with
              "X-TQ7-ENCODING: Chunked" unless encoding names another value
  encoding    the X-TQ7-ENCODING value of a chunked reply
  no_length   no Content-Length: the body in HTTP/1.1 chunked transfer
              coding (one piece per split, or one piece)
  tiles       a tile reply: {tile id: record hex}; the chunks are the
              records of the tiles the request's field 3 asks for, each as
              a plain chunk with flags 0 (tiles without a record are left
              out)
  match       hex bytes: the reply answers only requests whose body starts
              with them (a request takes the first reply of the list it
              matches; a request that matches none gets 404)
Control lines:
  script PATH JSON-LIST   -> ok
  requests                -> N, then N lines "METHOD PATH BODYHEX"
  header I NAME           -> the value of header NAME of request I ("-" none)
  clear                   -> ok (forgets the requests)
  held                    -> number of replies being held
  release [all]           -> number released
  wait N MS               -> number of requests once N arrived or MS passed
  maplist JSON-LIST        -> the server maps list of the entries, in hex
"""
import argparse
import gzip
import json
import os
import socket
import socketserver
import ssl
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Internet"))
from http_test_server import lzma_chunk, varint  # noqa: E402

lock = threading.Condition()
scripts = {}
requests = []
held = []  # events of the held replies


def read_varint(data, i):
    v, shift = 0, 0
    while i < len(data):
        b = data[i]
        i += 1
        v |= (b & 0x7F) << shift
        shift += 7
        if not b & 0x80:
            return v, i
    raise ValueError("cut varint")


def asked_tiles(body):
    """The tile ids of a tile request's field 3 (packed varints between the
    03 and 04 frame bytes)."""
    ids = []
    inner, i = body[1:-1], 0
    while i < len(inner):
        tag, i = read_varint(inner, i)
        value, i = read_varint(inner, i)
        if tag & 7 != 2:
            continue
        data, i = inner[i:i + value], i + value
        if tag >> 3 == 3:
            j = 0
            while j < len(data):
                tile, j = read_varint(data, j)
                ids.append(tile)
    return ids


def maps_list(entries):
    """The server maps list: uint32 0, int32 count, then per entry the map
    id, version, kind byte, UTF-16 name, (country, attribute) byte pairs and
    code bytes."""
    out = struct.pack("<Ii", 0, len(entries))
    for e in entries:
        name = e.get("name", "").encode("utf-16-le")
        pairs = e.get("countries", [])
        codes = bytes.fromhex(e.get("codes", ""))
        out += struct.pack("<IIB", e["id"], e["version"], e.get("kind", 0))
        out += struct.pack("<I", len(name) // 2) + name
        out += struct.pack("<i", len(pairs)) + b"".join(struct.pack("<BB", a, b) for a, b in pairs)
        out += struct.pack("<i", len(codes)) + codes
    return out


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        try:
            self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            self.connection.settimeout(10)
            line = self.rfile.readline(65536)
            if not line:
                return
            method, path = line.decode("latin-1").split()[:2]
            headers = []
            while True:
                h = self.rfile.readline(65536).decode("latin-1")
                if h in ("\r\n", "\n", ""):
                    break
                name, _, value = h.partition(":")
                headers.append((name.strip(), value.strip()))
            length = next((int(v) for n, v in headers if n.lower() == "content-length"), 0)
            body = self.rfile.read(length) if length else b""
            route = path.split("?", 1)[0]
            with lock:
                requests.append((method, path, headers, body))
                lock.notify_all()
                script = scripts.get(route)
                reply = {"status": 404}
                if script:
                    # The first reply whose match the body starts with.
                    pick = next((i for i, r in enumerate(script)
                                 if body.startswith(bytes.fromhex(r.get("match", "")))), None)
                    if pick is not None:
                        reply = dict(script[pick])
                        if len(script) > 1:
                            script.pop(pick)
            self.answer(reply, body)
        except (OSError, ValueError):
            pass

    def answer(self, r, request=b""):
        if "tiles" in r:
            r["chunks"] = [["p", "00000000" + r["tiles"][str(i)]]
                           for i in asked_tiles(request) if str(i) in r["tiles"]]
        if r.get("delay_ms"):
            time.sleep(r["delay_ms"] / 1000.0)
        if r.get("hold"):
            event = threading.Event()
            with lock:
                held.append(event)
            event.wait(r.get("hold_s", 20))
        if r.get("no_headers"):
            return
        body = bytes.fromhex(r.get("body", ""))
        extra = [tuple(h) for h in r.get("headers", [])]
        if "chunks" in r:
            body = b""
            for kind, hexdata in r["chunks"]:
                data = bytes.fromhex(hexdata)
                payload = lzma_chunk(data) if kind == "z" else data
                body += b"RODID" + varint(len(payload)) + varint(1 if kind == "z" else 0) + payload
            extra.append(("X-TQ7-ENCODING", r.get("encoding", "Chunked")))
        if r.get("gzip"):
            extra.append(("X-TQ7-UNCOMPRESSED-SIZE", str(len(body))))
            body = gzip.compress(body)
            extra.append(("Content-Encoding", "gzip"))
        status = r.get("status", 200)
        head = "HTTP/1.1 %d %s\r\n" % (status, "OK" if status == 200 else "Status")
        if r.get("no_length"):
            head += "Transfer-Encoding: chunked\r\n"
            step = r.get("split") or len(body) or 1
            body = b"".join(b"%x\r\n" % len(body[i:i + step]) + body[i:i + step] + b"\r\n"
                            for i in range(0, len(body), step)) + b"0\r\n\r\n"
        else:
            head += "Content-Length: %d\r\n" % r.get("length", len(body))
        head += "".join("%s: %s\r\n" % kv for kv in extra)
        head += "Connection: close\r\n\r\n"
        self.wfile.write(head.encode())
        self.wfile.flush()
        if r.get("headers_only"):
            return
        if "cut" in r:
            body = body[:r["cut"]]
        step = r.get("split") or len(body) or 1
        if "hold_after" in r:
            self.wfile.write(body[:r["hold_after"]])
            self.wfile.flush()
            event = threading.Event()
            with lock:
                held.append(event)
            event.wait(r.get("hold_s", 20))
            body = body[r["hold_after"]:]
        for i in range(0, len(body), step):
            self.wfile.write(body[i:i + step])
            self.wfile.flush()
            if r.get("split"):
                time.sleep(0.001)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def control(out):
    for line in sys.stdin:
        words = line.split(None, 2)
        if not words:
            continue
        cmd = words[0]
        if cmd == "script":
            with lock:
                scripts[words[1]] = json.loads(words[2])
            out("ok")
        elif cmd == "requests":
            with lock:
                lines = ["%s %s %s" % (m, p, b.hex() or "-") for m, p, _, b in requests]
            out(str(len(lines)), *lines)
        elif cmd == "header":
            index, name = words[1], words[2].strip().lower()
            with lock:
                hs = requests[int(index)][2] if int(index) < len(requests) else []
            out(next((v for n, v in hs if n.lower() == name), "-"))
        elif cmd == "clear":
            with lock:
                requests.clear()
            out("ok")
        elif cmd == "held":
            with lock:
                out(str(len(held)))
        elif cmd == "release":
            with lock:
                n = len(held) if len(words) > 1 and words[1].strip() == "all" else min(1, len(held))
                for event in held[:n]:
                    event.set()
                del held[:n]
            out(str(n))
        elif cmd == "wait":
            n, ms = int(words[1]), int(words[2])
            end = time.time() + ms / 1000.0
            with lock:
                while len(requests) < n and time.time() < end:
                    lock.wait(end - time.time())
                out(str(len(requests)))
        elif cmd == "maplist":
            out(maps_list(json.loads(line.split(None, 1)[1])).hex())
        else:
            out("unknown")
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--lifetime", type=float, default=120.0)
    args = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    if args.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)

    def out(*lines):
        sys.stdout.write("".join(l + "\n" for l in lines))
        sys.stdout.flush()

    out(str(server.server_address[1]))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    threading.Thread(target=control, args=(out,), daemon=True).start()
    time.sleep(args.lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
