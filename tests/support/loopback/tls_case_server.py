"""Loopback TLS servers for the TLS refusal tests, one port each.

  tls_case_server.py CERTS FOLDER NAME...

Each NAME is a server: the name of a leaf in CERTS (mint_test_certificates.py),
which it sends as NAME.pem (the leaf and what comes with it) with NAME.key, or
one of these, which send the localhost leaf:

  tls1.0-only, tls1.1-only  speaks that version of TLS alone
  dhe1024-only              TLS 1.2 with Diffie-Hellman over the 1024-bit
                            group of dh1024.pem alone (the rsa2048 leaf)
  null-cipher-only          TLS 1.2 with cipher suites that encrypt nothing
  anonymous-only            TLS 1.2 with cipher suites that authenticate no one

Every server lowers its own OpenSSL security level to 0, below which OpenSSL
would refuse to send such a leaf or speak such a protocol. It answers each
request with "200" and a small page titled NAME, then closes the connection,
and appends "NAME METHOD PATH" to FOLDER/requests, so that a test sees whether
a refused server heard a request. Once all listen on ports of 127.0.0.1 the
system picked, it writes FOLDER/ports ("NAME PORT" a line) in one rename.

Run by /usr/bin/python3: another python3 on PATH may lack Debian's modules.
"""
import os
import socket
import ssl
import sys
import threading
import warnings

# The old protocol versions are the point of two servers.
warnings.filterwarnings("ignore", category=DeprecationWarning)

LOCK = threading.Lock()
VERSIONS = {"tls1.0-only": ssl.TLSVersion.TLSv1, "tls1.1-only": ssl.TLSVersion.TLSv1_1}
TLS12_CIPHERS = {"dhe1024-only": "DHE", "null-cipher-only": "eNULL", "anonymous-only": "aNULL"}


def context(certs, server):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.set_ciphers(TLS12_CIPHERS.get(server, "ALL") + ":@SECLEVEL=0")
    if server in VERSIONS:
        ctx.minimum_version = ctx.maximum_version = VERSIONS[server]
    elif server in TLS12_CIPHERS:
        ctx.maximum_version = ssl.TLSVersion.TLSv1_2
    if server == "dhe1024-only":
        ctx.load_dh_params(os.path.join(certs, "dh1024.pem"))
        leaf = "rsa2048"
    elif server in VERSIONS or server in TLS12_CIPHERS:
        leaf = "localhost"
    else:
        leaf = server
    ctx.load_cert_chain(os.path.join(certs, leaf + ".pem"), os.path.join(certs, leaf + ".key"))
    return ctx


def note(folder, line):
    with LOCK, open(os.path.join(folder, "requests"), "a") as out:
        out.write(line + "\n")


def answer(conn, ctx, server, folder):
    try:
        conn.settimeout(30)
        with ctx.wrap_socket(conn, server_side=True) as tls:
            data = b""
            while b"\r\n\r\n" not in data:
                chunk = tls.recv(65536)
                if not chunk:
                    return
                data += chunk
            request_line = data.split(b"\r\n", 1)[0].decode("latin-1").split(" ")
            note(folder, " ".join([server] + request_line[:2]))
            page = ("<html><head><title>%s</title></head><body>%s</body></html>" % (server, server)).encode()
            tls.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                        b"Content-Length: %d\r\n\r\n%s" % (len(page), page))
    except (OSError, ssl.SSLError) as error:
        print("%s: %s" % (server, error), flush=True)
    finally:
        conn.close()


def serve(listener, ctx, server, folder):
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=answer, args=(conn, ctx, server, folder), daemon=True).start()


def main():
    certs, folder, servers = sys.argv[1], sys.argv[2], sys.argv[3:]
    lines = []
    for server in servers:
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind(("127.0.0.1", 0))
        listener.listen(16)
        lines.append("%s %d\n" % (server, listener.getsockname()[1]))
        threading.Thread(target=serve, args=(listener, context(certs, server), server, folder), daemon=True).start()
    with open(os.path.join(folder, "ports.new"), "w") as out:
        out.writelines(lines)
    os.rename(os.path.join(folder, "ports.new"), os.path.join(folder, "ports"))
    threading.Event().wait()


main()
