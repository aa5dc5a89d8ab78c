"""Loopback HTTP responders for behaviours no stock server shows on demand.

  responder.py MODE FOLDER

It listens on a port of 127.0.0.1 the system picks and, once it listens,
writes that port's number to FOLDER/port.

Modes:
  close-after-response  answers the first request on each connection with the
                        bytes of FOLDER/reply<path, "/" as "_"> (else "200 ok"
                        claiming keep-alive) and appends its head to
                        FOLDER/requests; then reads the next request and
                        closes the connection without an answer (a server that
                        dropped an idle connection just as a request came,
                        which the client cannot see before it sends).
  slow-reader           reads a request's header, then reads nothing more
                        until FOLDER/resume exists; then reads the body
                        (Content-Length or chunked) and answers with its
                        byte count.
  canned                answers each request with the bytes of the file
                        FOLDER/reply<path, "/" as "_"> (else FOLDER/reply),
                        then closes the connection; each request's head is
                        appended to FOLDER/requests.
  silent                reads a request's head, appends it to
                        FOLDER/requests, and never answers; when the client
                        closes the connection, appends a line to FOLDER/closed.
  by-path               reads each request whole and appends its request line
                        to FOLDER/requests.log; then the path decides:
                        /silent holds the connection without an answer,
                        /partial sends a header promising 100 bytes and 10 of
                        them, then holds, /reset resets the connection,
                        /status/NNN answers NNN (body "status NNN", none for
                        HEAD or 204), anything else answers 200 with the
                        request's head, an empty line and its body as received
                        (de-chunked). Answers close the connection.
  echo                  answers each request on a kept connection with JSON:
                        "method", "path", "headers" (names lower-cased),
                        "received" (body bytes on the wire), "body" (gunzipped
                        when Content-Encoding is gzip, as Latin-1 text) and
                        "fields" (a multipart body's parts: name, filename,
                        type, value). Paths /redirect/302 and /redirect/307
                        answer that status towards /after; /drop-after claims
                        keep-alive, then closes the connection, unanswered,
                        when the next request on it comes.
  digest-stale          Digest for user "user", password "pass", realm
                        "stale": a request without Digest is challenged with
                        nonce "first"; a right answer to "first" is told the
                        nonce is stale (nonce "second"); a right answer to
                        "second" gets 200 "ok"; a wrong one a fresh challenge.
                        Each Authorization header is appended to
                        FOLDER/requests. Answers close the connection.
  kept                  numbers its connections from 1, keeps each open and
                        answers every request on it, appending "N PATH" to
                        FOLDER/requests.log: with the bytes of
                        FOLDER/reply<path, "/" as "_"> when that file exists
                        (FOLDER/last<path> instead: then closes the
                        connection), else "200" whose body is "connection N".
                        FOLDER/after<path> follows the answer in the same
                        write; FOLDER/later<path> follows it once
                        FOLDER/trigger exists, and FOLDER/sent is written once
                        the client's side has acknowledged those bytes. When
                        the client closes connection N, appends "closed N" to
                        FOLDER/closed.
  tunnel                a proxy for CONNECT: answers with the bytes of
                        FOLDER/reply, however they are framed, then relays
                        bytes both ways between the client and 127.0.0.1 at
                        the port the request names.
Connections that send nothing (readiness probes) are closed quietly.
"""
import email
import fcntl
import email.policy
import gzip
import hashlib
import json
import os
import re
import socket
import struct
import sys
import termios
import threading
import time

LOG_LOCK = threading.Lock()


def read_head(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return None, b""
        data += chunk
    head, rest = data.split(b"\r\n\r\n", 1)
    return head.decode("latin-1"), rest


def field(head, wanted):
    for line in head.split("\r\n")[1:]:
        name, _, value = line.partition(":")
        if name.strip().lower() == wanted:
            return value.strip()
    return None


class Reader:
    def __init__(self, conn, buffered):
        self.conn, self.buffer = conn, buffered

    def more(self):
        chunk = self.conn.recv(1 << 20)
        if not chunk:
            raise OSError("closed")
        self.buffer += chunk

    def line(self):
        while b"\r\n" not in self.buffer:
            self.more()
        line, self.buffer = self.buffer.split(b"\r\n", 1)
        return line

    def take(self, count, keep=True):
        parts = []
        while count > 0:
            if not self.buffer:
                self.more()
            piece = self.buffer[:count]
            self.buffer = self.buffer[len(piece):]
            if keep:
                parts.append(piece)
            count -= len(piece)
        return b"".join(parts)


def read_body(conn, head, rest, keep=True):
    """The body as received (de-chunked), or only its length when not kept."""
    reader = Reader(conn, rest)
    parts, total = [], 0
    if (field(head, "transfer-encoding") or "").lower() == "chunked":
        while True:
            size = int(reader.line().split(b";")[0], 16)
            if size == 0:
                while reader.line():
                    pass
                break
            parts.append(reader.take(size, keep))
            reader.line()
            total += size
    else:
        total = int(field(head, "content-length") or 0)
        parts.append(reader.take(total, keep))
    return b"".join(parts) if keep else total


def path_file(folder, prefix, head):
    """FOLDER/<prefix><the request's path, "/" as "_">, or None when there is none."""
    path = head.split(" ")[1].split("?")[0]
    name = os.path.join(folder, prefix + path.replace("/", "_"))
    return name if os.path.exists(name) else None


def file_bytes(name):
    with open(name, "rb") as source:
        return source.read()


def close_after_response(conn, folder):
    head, _ = read_head(conn)
    if head is None:
        return
    log_request(folder, head)
    reply = path_file(folder, "reply", head)
    conn.sendall(file_bytes(reply) if reply else
                 b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\nok")
    read_head(conn)


CONNECTIONS = [0]


def wait_for_file(name):
    while not os.path.exists(name):
        time.sleep(0.02)


def wait_until_acknowledged(conn):
    """Returns once the peer's system has acknowledged every byte sent."""
    while struct.unpack("i", fcntl.ioctl(conn.fileno(), termios.TIOCOUTQ, b"\0\0\0\0"))[0]:
        time.sleep(0.01)


def append_line(folder, name, line):
    with LOG_LOCK:
        with open(os.path.join(folder, name), "a") as log:
            log.write(line + "\n")


def kept(conn, folder):
    with LOG_LOCK:
        CONNECTIONS[0] += 1
        number = CONNECTIONS[0]
    try:
        while True:
            head, _ = read_head(conn)
            if head is None:
                return
            path = head.split(" ")[1]
            append_line(folder, "requests.log", "%d %s" % (number, path))
            last = path_file(folder, "last", head)
            reply = path_file(folder, "reply", head) or last
            body = b"connection %d" % number
            answer = file_bytes(reply) if reply else b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n%s" % (
                len(body), body)
            after = path_file(folder, "after", head)
            conn.sendall(answer + (file_bytes(after) if after else b""))
            if last:
                return
            later = path_file(folder, "later", head)
            if later:
                wait_for_file(os.path.join(folder, "trigger"))
                conn.sendall(file_bytes(later))
                wait_until_acknowledged(conn)
                append_line(folder, "sent", "sent")
    finally:
        append_line(folder, "closed", "closed %d" % number)


def slow_reader(conn, folder):
    head, rest = read_head(conn)
    if head is None:
        return
    while not os.path.exists(os.path.join(folder, "resume")):
        time.sleep(0.02)
    body = str(read_body(conn, head, rest, keep=False)).encode()
    conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n%s" % (len(body), body))


def log_request(folder, head):
    with open(os.path.join(folder, "requests"), "a") as log:
        log.write(head + "\r\n\r\n")


def canned(conn, folder):
    head, _ = read_head(conn)
    if head is None:
        return
    log_request(folder, head)
    path = head.split(" ")[1].split("?")[0]
    reply = os.path.join(folder, "reply" + path.replace("/", "_"))
    if not os.path.exists(reply):
        reply = os.path.join(folder, "reply")
    with open(reply, "rb") as source:
        conn.sendall(source.read())


def hold(conn):
    while conn.recv(65536):
        pass


def silent(conn, folder):
    head, _ = read_head(conn)
    if head is None:
        return
    log_request(folder, head)
    try:
        hold(conn)
    except OSError:
        pass  # reset by the client: closed all the same
    with open(os.path.join(folder, "closed"), "a") as log:
        log.write("closed\n")


def answer_closing(conn, status, body, head_only):
    reason = {200: "OK", 204: "No Content"}.get(status, "Status")
    if status == 204:
        body = b""
    conn.sendall(b"HTTP/1.1 %d %s\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s"
                 % (status, reason.encode(), len(body), b"" if head_only else body))


def by_path(conn, folder):
    head, rest = read_head(conn)
    if head is None:
        return
    body = read_body(conn, head, rest)
    request_line = head.split("\r\n")[0]
    with LOG_LOCK:
        with open(os.path.join(folder, "requests.log"), "a") as log:
            log.write(request_line + "\n")
    method, path = request_line.split(" ")[:2]
    if path == "/silent":
        hold(conn)
    elif path == "/partial":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789")
        hold(conn)
    elif path == "/reset":
        conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    elif path.startswith("/status/"):
        status = int(path[len("/status/"):])
        answer_closing(conn, status, b"status %d" % status, method == "HEAD")
    else:
        answer_closing(conn, 200, head.encode("latin-1") + b"\r\n\r\n" + body, method == "HEAD")


def relay(source, sink):
    """Copies source to sink until source ends, then ends sink's sending side."""
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    finally:
        try:
            sink.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def tunnel(conn, folder):
    head, rest = read_head(conn)
    if head is None:
        return
    conn.sendall(file_bytes(os.path.join(folder, "reply")))
    port = int(head.split(" ")[1].rsplit(":", 1)[1])
    with socket.create_connection(("127.0.0.1", port)) as origin:
        origin.sendall(rest)
        back = threading.Thread(target=relay, args=(origin, conn), daemon=True)
        back.start()
        relay(conn, origin)
        back.join()


def serve(conn, handler, folder):
    try:
        handler(conn, folder)
    except OSError:
        pass
    finally:
        conn.close()


def multipart_fields(content_type, body):
    if not content_type.startswith("multipart/form-data"):
        return []
    message = email.message_from_bytes(b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + body,
                                       policy=email.policy.HTTP)
    return [{"name": part.get_param("name", header="content-disposition"), "filename": part.get_filename(),
             "type": part.get_content_type(), "value": part.get_payload(decode=True).decode("latin-1")}
            for part in message.iter_parts()]


def echo(conn, folder):
    while True:
        head, rest = read_head(conn)
        if head is None:
            return
        body = read_body(conn, head, rest)
        method, path = head.split(" ")[:2]
        if path in ("/redirect/302", "/redirect/307"):
            conn.sendall(b"HTTP/1.1 %s Moved\r\nLocation: /after\r\nContent-Length: 0\r\n\r\n" % path[-3:].encode())
            continue
        headers = {}
        for line in head.split("\r\n")[1:]:
            name, _, value = line.partition(":")
            headers[name.strip().lower()] = value.strip()
        received = len(body)
        if headers.get("content-encoding") == "gzip":
            body = gzip.decompress(body)
        reply = json.dumps({"method": method, "path": path, "headers": headers, "received": received,
                            "body": body.decode("latin-1"),
                            "fields": multipart_fields(headers.get("content-type", ""), body)}).encode()
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: keep-alive\r\n"
                     b"Content-Length: %d\r\n\r\n%s" % (len(reply), reply))
        if path == "/drop-after":
            read_head(conn)
            return


def digest_stale(conn, folder):
    head, _ = read_head(conn)
    if head is None:
        return
    method, uri = head.split(" ")[:2]
    authorization = field(head, "authorization") or ""
    with LOG_LOCK:
        with open(os.path.join(folder, "requests"), "a") as log:
            log.write(authorization + "\n")
    params = {match[0]: match[2] or match[1] for match in
              re.findall(r'(\w+)=("([^"]*)"|[^,\s]*)', authorization)}
    md5 = lambda text: hashlib.md5(text.encode()).hexdigest()
    expected = md5(":".join([md5("user:stale:pass"), params.get("nonce", ""), params.get("nc", ""),
                             params.get("cnonce", ""), "auth", md5(method + ":" + uri)]))
    right = authorization.startswith("Digest ") and params.get("response") == expected
    if right and params.get("nonce") == "second":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")
        return
    stale = right and params.get("nonce") == "first"
    challenge = 'Digest realm="stale", qop="auth", nonce="%s"%s' % (
        "second" if stale else "first", ", stale=true" if stale else "")
    conn.sendall(b"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: %s\r\nContent-Length: 0\r\n"
                 b"Connection: close\r\n\r\n" % challenge.encode())


def main():
    mode, folder = sys.argv[1], sys.argv[2]
    handler = {"close-after-response": close_after_response, "slow-reader": slow_reader, "canned": canned,
               "silent": silent, "by-path": by_path, "echo": echo, "digest-stale": digest_stale, "kept": kept,
               "tunnel": tunnel}[mode]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    # The system picks the port (see PythonResponder::start in TestServers.cpp).
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    # Whole or not at all: the test reads the number as soon as the name is there.
    port_file = os.path.join(folder, "port")
    with open(port_file + ".partial", "w") as out:
        out.write(str(listener.getsockname()[1]))
    os.replace(port_file + ".partial", port_file)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, handler, folder), daemon=True).start()


main()
