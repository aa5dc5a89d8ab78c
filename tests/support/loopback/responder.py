"""Loopback HTTP responders for behaviours no stock server shows on demand.

  responder.py MODE PORT FOLDER

Modes:
  close-after-response  answers each request "200 ok" claiming keep-alive,
                        then closes the connection (a server that dropped an
                        idle connection).
  slow-reader           reads a request's header, then reads nothing more
                        until FOLDER/resume exists; then reads the body
                        (Content-Length) and answers with its byte count.
Connections that send nothing (readiness probes) are closed quietly.
"""
import os
import socket
import sys
import threading
import time


def read_head(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return None, b""
        data += chunk
    head, rest = data.split(b"\r\n\r\n", 1)
    return head.decode("latin-1"), rest


def content_length(head):
    for line in head.split("\r\n")[1:]:
        name, _, value = line.partition(":")
        if name.strip().lower() == "content-length":
            return int(value.strip())
    return 0


def close_after_response(conn, folder):
    head, _ = read_head(conn)
    if head is None:
        return
    conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\nok")


def slow_reader(conn, folder):
    head, rest = read_head(conn)
    if head is None:
        return
    while not os.path.exists(os.path.join(folder, "resume")):
        time.sleep(0.02)
    wanted = content_length(head)
    received = len(rest)
    while received < wanted:
        chunk = conn.recv(1 << 20)
        if not chunk:
            return
        received += len(chunk)
    body = str(received).encode()
    conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n%s" % (len(body), body))


def serve(conn, handler, folder):
    try:
        handler(conn, folder)
    except OSError:
        pass
    finally:
        conn.close()


def main():
    mode, port, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    handler = {"close-after-response": close_after_response, "slow-reader": slow_reader}[mode]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(16)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, handler, folder), daemon=True).start()


main()
