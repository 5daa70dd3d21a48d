#!/usr/bin/env python3
"""A second, separate implementation of the title transfer, written from
the wire description alone, for the command tests to talk to.

  transfer_peer.py receive IRDIR OUT [--ack-junk]    one title into OUT
  transfer_peer.py send IRDIR FILE NAME [--raw-name HEX] [--size N] [--quiet]

It announces itself (device 424242) or finds the first other device in
IRDIR, and prints one line: ok, rejected, or the reason it stopped.
"""
import json, os, socket, struct, sys

SERVICE = "VLReaderServer"
ME = 424242


def read_exactly(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise EOFError("connection ended")
        data += chunk
    return data


def read_length(sock):
    b = read_exactly(sock, 1)[0]
    if b < 0xFF:
        return b, False
    w = struct.unpack("<H", read_exactly(sock, 2))[0]
    if w == 0xFFFE:
        n, _ = read_length(sock)
        return n, True
    if w < 0xFFFE:
        return w, False
    return struct.unpack("<I", read_exactly(sock, 4))[0], False


def wide_string(text):
    units = text.encode("utf-16-le")
    n = len(units) // 2
    prefix = bytes([n]) if n < 0xFF else b"\xff" + struct.pack("<H", n) if n < 0xFFFE else b"\xff\xff\xff" + struct.pack("<I", n)
    return b"\xff\xfe\xff" + prefix + units


def receive(irdir, out, junk):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    entry = {"deviceId": ME, "deviceName": "Peer", "address": "127.0.0.1",
             "services": {SERVICE: listener.getsockname()[1]}}
    path = os.path.join(irdir, "%d.json" % ME)
    with open(path + ".tmp", "w") as f:
        json.dump(entry, f)
    os.rename(path + ".tmp", path)
    print("listening", flush=True)
    listener.settimeout(20)
    conn, _ = listener.accept()
    os.unlink(path)
    conn.settimeout(20)
    n, wide = read_length(conn)
    raw = read_exactly(conn, n * 2 if wide else n)
    name = raw.decode("utf-16-le" if wide else "cp1252")
    ack = lambda: conn.sendall(b"xA" if junk else b"A")
    ack()
    size = struct.unpack("<i", read_exactly(conn, 4))[0]
    ack()
    data = b""
    while True:
        block = read_exactly(conn, 4096)
        count = struct.unpack(">H", block[:2])[0]
        data += block[2:2 + count]
        if count < 4094:
            break
        ack()
        if len(data) == size:
            break
    with open(out, "wb") as f:
        f.write(data)
    print("ok" if len(data) == size else "short", name.split("\\")[-1], size, flush=True)


def send(irdir, path, name, raw_name, size, quiet):
    entries = []
    for f in os.listdir(irdir):
        if f.endswith(".json"):
            with open(os.path.join(irdir, f)) as fh:
                e = json.load(fh)
            if e["deviceId"] != ME:
                entries.append((os.stat(os.path.join(irdir, f)).st_mtime, e))
    entries.sort(key=lambda t: t[0])
    e = entries[0][1]
    conn = socket.create_connection((e["address"], e["services"][SERVICE]), timeout=20)
    with open(path, "rb") as fh:
        data = fh.read()
    conn.sendall(bytes.fromhex(raw_name) if raw_name else wide_string(name))
    if read_exactly(conn, 1) != b"A":
        print("rejected", flush=True)
        return
    conn.sendall(struct.pack("<i", len(data) if size is None else size))
    if quiet:
        conn.recv(1)
        print("quiet", flush=True)
        # Silent until the receiver gives up and closes (or 60 s pass).
        conn.settimeout(60)
        try:
            while conn.recv(4096):
                pass
        except OSError:
            pass
        return
    if read_exactly(conn, 1) != b"A":
        print("rejected", flush=True)
        return
    done, k = 0, 0
    while True:
        part = data[done:done + 4094]
        conn.sendall(struct.pack(">H", len(part)) + part + b"\0" * (4094 - len(part)))
        done += len(part)
        k += 1
        if k >= 2 and read_exactly(conn, 1) != b"A":
            print("cancelled", flush=True)
            return
        if done >= len(data):
            break
    conn.shutdown(socket.SHUT_WR)
    try:
        while conn.recv(64):
            pass
    except OSError:
        pass
    print("ok", flush=True)


if __name__ == "__main__":
    args = sys.argv[1:]
    try:
        if args[0] == "receive":
            receive(args[1], args[2], "--ack-junk" in args)
        else:
            opt = lambda name: args[args.index(name) + 1] if name in args else None
            size = opt("--size")
            send(args[1], args[2], args[3], opt("--raw-name"), None if size is None else int(size), "--quiet" in args)
    except (EOFError, OSError) as err:
        print("stopped:", err, flush=True)
