"""An HTTP server that wants NTLM, for the engine's handshake tests.

  ntlm_responder.py PORT FOLDER USER DOMAIN PASSWORD

Each connection is kept alive. A request without an NTLM negotiate or
authenticate message gets "401 WWW-Authenticate: NTLM"; a negotiate message
gets the server's challenge; an authenticate message on the same connection
whose NTLMv2 proof matches the account gets "200" with body "ok", otherwise
a bare 401 again. Each request's connection number and NTLM message type
(0 for none) is appended to FOLDER/requests. MD4 needs OpenSSL's legacy
provider: the launcher sets OPENSSL_CONF to a file that activates it.
"""
import base64
import hmac
import os
import socket
import struct
import sys
import threading

from ntlm_auth.compute_hash import _ntowfv2

SERVER_CHALLENGE = bytes(range(1, 9))
TARGET_INFO = b"\x02\x00\x0c\x00" + "Domain".encode("utf-16-le") + b"\x00\x00\x00\x00"
LOCK = threading.Lock()


def challenge_message():
    head = b"NTLMSSP\x00" + struct.pack("<I", 2) + struct.pack("<HHI", 0, 0, 48)
    head += struct.pack("<I", 0xA2890205) + SERVER_CHALLENGE + bytes(8)
    head += struct.pack("<HHI", len(TARGET_INFO), len(TARGET_INFO), 48)
    return head + TARGET_INFO


def field(message, offset):
    length, _, start = struct.unpack_from("<HHI", message, offset)
    return message[start:start + length]


def proof_matches(message, user, domain, password):
    nt = field(message, 20)
    if len(nt) < 17:
        return False
    sent_user = field(message, 36).decode("utf-16-le")
    sent_domain = field(message, 28).decode("utf-16-le")
    if sent_user.upper() != user.upper() or sent_domain != domain:
        return False
    key = _ntowfv2(sent_user, password, sent_domain)
    expected = hmac.new(key, SERVER_CHALLENGE + nt[16:], "md5").digest()
    return hmac.compare_digest(expected, nt[:16])


def answer(conn, status, extra=b"", body=b""):
    conn.sendall(b"HTTP/1.1 " + status + b"\r\n" + extra + b"Content-Length: " + str(len(body)).encode() +
                 b"\r\nConnection: keep-alive\r\n\r\n" + body)


def serve(conn, number, folder, account):
    negotiated = False
    data = b""
    with conn:
        while True:
            while b"\r\n\r\n" not in data:
                chunk = conn.recv(65536)
                if not chunk:
                    return
                data += chunk
            head, data = data.split(b"\r\n\r\n", 1)
            message = b""
            for line in head.decode("latin-1").split("\r\n")[1:]:
                name, _, value = line.partition(":")
                value = value.strip()
                if name.strip().lower() == "authorization" and value.startswith("NTLM "):
                    message = base64.b64decode(value[5:])
            kind = struct.unpack_from("<I", message, 8)[0] if len(message) >= 12 else 0
            with LOCK, open(os.path.join(folder, "requests"), "a") as log:
                log.write("%d %d\n" % (number, kind))
            if kind == 1:
                negotiated = True
                answer(conn, b"401 Unauthorized",
                       b"WWW-Authenticate: NTLM " + base64.b64encode(challenge_message()) + b"\r\n")
            elif kind == 3 and negotiated and proof_matches(message, *account):
                answer(conn, b"200 OK", body=b"ok")
            else:
                negotiated = False
                answer(conn, b"401 Unauthorized", b"WWW-Authenticate: NTLM\r\n")


def main():
    port, folder, account = int(sys.argv[1]), sys.argv[2], sys.argv[3:6]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(16)
    number = 0
    while True:
        conn, _ = listener.accept()
        number += 1
        threading.Thread(target=serve, args=(conn, number, folder, account), daemon=True).start()


if __name__ == "__main__":
    main()
