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
  rsa-key-exchange-only     TLS 1.2 with suites whose key exchange is the
                            server's RSA key, no forward secrecy (the rsa2048
                            leaf)
  sha1-signatures-only      TLS 1.2 whose key exchange it signs with RSA and
                            SHA-1 alone (rsa_pkcs1_sha1, the rsa2048 leaf)

Every server lowers its own OpenSSL security level to 0, below which OpenSSL
would refuse to send such a leaf or speak such a protocol. It answers each
request with "200" and a small page titled NAME, then closes the connection,
and appends "NAME METHOD PATH" to FOLDER/requests, so that a test sees whether
a refused server heard a request. Before its handshake it reads the client's
hello without taking it, and appends "NAME" and the hello's extension types
(decimal, comma-separated, in order) to FOLDER/hellos, so that a test sees
what a client offers. Once all listen on ports of 127.0.0.1 the
system picked, it writes FOLDER/ports ("NAME PORT" a line) in one rename.

Run by /usr/bin/python3: another python3 on PATH may lack Debian's modules.
"""
import ctypes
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
TLS12_CIPHERS = {"dhe1024-only": "DHE", "null-cipher-only": "eNULL", "anonymous-only": "aNULL",
                 "rsa-key-exchange-only": "kRSA", "sha1-signatures-only": "ECDHE+aRSA"}
RSA_LEAF = {"dhe1024-only", "rsa-key-exchange-only", "sha1-signatures-only"}
SIGNATURE_ALGORITHMS = {"sha1-signatures-only": b"RSA+SHA1"}
LIBSSL = ctypes.CDLL("libssl.so.3")
LIBSSL.SSL_CTX_get_options.restype = ctypes.c_uint64
LIBSSL.SSL_CTX_get_options.argtypes = [ctypes.c_void_p]
LIBSSL.SSL_CTX_ctrl.restype = ctypes.c_long
LIBSSL.SSL_CTX_ctrl.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_long, ctypes.c_char_p]
SSL_CTRL_SET_SIGALGS_LIST = 98


def sign_only_with(ctx, algorithms):
    """SSL_CTX_set1_sigalgs_list, which Python's ssl module lacks, on the
    OpenSSL context `ctx` wraps: CPython keeps its pointer as the first field
    after the object's header. The context's options, read both ways, show
    that the pointer is that context."""
    pointer = ctypes.c_void_p.from_address(id(ctx) + object.__basicsize__).value
    if not pointer or LIBSSL.SSL_CTX_get_options(pointer) != ctx.options:
        sys.exit("cannot reach the OpenSSL context of Python's SSLContext")
    if LIBSSL.SSL_CTX_ctrl(pointer, SSL_CTRL_SET_SIGALGS_LIST, 0, algorithms) != 1:
        sys.exit("OpenSSL refused the signature algorithms %s" % algorithms.decode())


def context(certs, server):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.set_ciphers(TLS12_CIPHERS.get(server, "ALL") + ":@SECLEVEL=0")
    if server in VERSIONS:
        ctx.minimum_version = ctx.maximum_version = VERSIONS[server]
    elif server in TLS12_CIPHERS:
        ctx.maximum_version = ssl.TLSVersion.TLSv1_2
    if server == "dhe1024-only":
        ctx.load_dh_params(os.path.join(certs, "dh1024.pem"))
    if server in SIGNATURE_ALGORITHMS:
        sign_only_with(ctx, SIGNATURE_ALGORITHMS[server])
    if server in RSA_LEAF:
        leaf = "rsa2048"
    elif server in VERSIONS or server in TLS12_CIPHERS:
        leaf = "localhost"
    else:
        leaf = server
    ctx.load_cert_chain(os.path.join(certs, leaf + ".pem"), os.path.join(certs, leaf + ".key"))
    return ctx


def note(folder, line, file="requests"):
    with LOCK, open(os.path.join(folder, file), "a") as out:
        out.write(line + "\n")


def peek(conn, size):
    """`size` bytes waiting on `conn`, left there for the handshake; fewer
    when the client closes first."""
    return conn.recv(size, socket.MSG_PEEK | socket.MSG_WAITALL)


def hello_extensions(conn):
    """The extension types of the ClientHello waiting on `conn` (RFC 8446
    4.1.2, in one record, as every client here sends it), or None for a
    client that sent something else."""
    header = peek(conn, 5)
    if len(header) < 5 or header[0] != 22:
        return None
    record = peek(conn, 5 + int.from_bytes(header[3:5], "big"))[5:]
    if len(record) < 4 or record[0] != 1:
        return None
    try:
        at = 4 + 2 + 32  # the handshake header, legacy_version, random
        at += 1 + record[at]  # legacy_session_id
        at += 2 + int.from_bytes(record[at:at + 2], "big")  # cipher_suites
        at += 1 + record[at]  # legacy_compression_methods
        end = at + 2 + int.from_bytes(record[at:at + 2], "big")
    except IndexError:
        return None
    at += 2
    types = []
    while at + 4 <= min(end, len(record)):
        types.append(int.from_bytes(record[at:at + 2], "big"))
        at += 4 + int.from_bytes(record[at + 2:at + 4], "big")
    return types


def answer(conn, ctx, server, folder):
    try:
        conn.settimeout(30)
        extensions = hello_extensions(conn)
        if extensions is not None:
            note(folder, "%s %s" % (server, ",".join(str(t) for t in extensions)), "hellos")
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
