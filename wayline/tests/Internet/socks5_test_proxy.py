#!/usr/bin/python3
"""A SOCKS5 proxy for the HTTP tests, loopback only.

Accepts no-authentication CONNECT requests whose target is a host name or
IPv4 address and always connects to 127.0.0.1 at the requested port (the
names the tests use do not resolve). Prints its port on the first line of
stdout and ends when stdin closes or after --lifetime seconds.
"""
import argparse
import os
import socket
import struct
import sys
import threading
import time

names = []


def pipe(a, b):
    try:
        while True:
            data = a.recv(65536)
            if not data:
                break
            b.sendall(data)
    except OSError:
        pass
    finally:
        for s in (a, b):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def serve(client):
    try:
        head = client.recv(2)
        client.recv(head[1])
        client.sendall(b"\x05\x00")
        ver, cmd, _, atyp = client.recv(4)
        if atyp == 3:
            name = client.recv(client.recv(1)[0]).decode()
        elif atyp == 1:
            name = socket.inet_ntoa(client.recv(4))
        else:
            raise OSError("unsupported address type")
        port = struct.unpack(">H", client.recv(2))[0]
        names.append(name)
        if cmd != 1:
            raise OSError("only CONNECT")
        upstream = socket.create_connection(("127.0.0.1", port), timeout=5)
        upstream.settimeout(None)
        client.sendall(b"\x05\x00\x00\x01" + socket.inet_aton("127.0.0.1") + struct.pack(">H", port))
    except (OSError, IndexError, ValueError):
        client.close()
        return
    threading.Thread(target=pipe, args=(upstream, client), daemon=True).start()
    pipe(client, upstream)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lifetime", type=float, default=120.0)
    args = parser.parse_args()
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)

    def accept():
        while True:
            c, _ = listener.accept()
            threading.Thread(target=serve, args=(c,), daemon=True).start()

    def watch_stdin():
        while sys.stdin.read(1) != "":
            pass
        os._exit(0)

    threading.Thread(target=accept, daemon=True).start()
    threading.Thread(target=watch_stdin, daemon=True).start()
    time.sleep(args.lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
