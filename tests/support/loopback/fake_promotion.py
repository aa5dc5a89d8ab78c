"""A fake promotion service for the promotion client's tests, over plain HTTP.

  fake_promotion.py FOLDER [PORT]

It listens on 127.0.0.1 on PORT, else on a port of the system's choosing,
and writes that port to FOLDER/port once it accepts. Its output is
service_output.py's: the port it listens on, a line per request. It serves, for GET and POST alike:

  /ws/sdk/ios/v1/test1.php .. test4.php, /ws/generic/dictionary.php,
  /ws/sdk/generic/v1/notifications.php
                      a JSON object, exactly "{...}" (no line feed)
  /ws/sdk/generic/v1/setevents.php
                      "ACK" as text/plain, as the service takes events
  /ws/sdk/generic/v1/push_registration.php, badge_management.php
                      the service's success answer for the form's
                      "requestname": {"request": it, "status": "0",
                      "value": the form's "manage", else "1"}
  /static/NAME        FOLDER/static/NAME, typed by its extension (image/png
                      when it has none known); 404 when missing
  /page/STATUS        an HTML page answered with that status
  /redirect/N         302 to /redirect/N-1, and /redirect/0 to /page/200
  /ws/sdk/generic/v1/feedback/feedbackForm.php
                      an HTML page; its query, read by the standard form
                      decoder, is appended form-encoded to FOLDER/feedback.log
  anything else       404 with an HTML page

Every request is logged to FOLDER/requests.log as one line of tab-separated,
percent-encoded fields: method, path, the header fields (form-encoded), the
raw body, and the body read by the standard form decoder (form-encoded
again). The line is written before the answer goes out, so a client that has
its answer finds its request logged.

FOLDER/scripts/NAME, where NAME is the path with "/" made "_", scripts the
answers of that path while present: a JSON object with
  "status"  (default 200), "body" (text), "content_type",
  "fault"   one of "held" (the answer waits until FOLDER/release appears),
            "closed" (the connection is closed with no answer), "reset" (the
            connection is reset), "truncated" (half the body is sent under a
            Content-Length for all of it), "huge" (a body of "bytes" bytes of
            "{" padding), "trailing_lf" (the body with a line feed after it)
  "delay"   seconds to wait before answering,
  "static"  the name of a file under FOLDER/static whose bytes are the body
            (pictures, which a JSON text cannot carry).
FOLDER/held is written when an answer starts waiting.
"""
import http.server
import json
import mimetypes
import os
import socket
import struct
import sys
import time
import urllib.parse

from service_output import RequestLines, listen

FOLDER = sys.argv[1]
PORT = sys.argv[2] if len(sys.argv) > 2 else 0

SERVICE_ANSWERS = {
    "/ws/sdk/ios/v1/test1.php": {"test": 1},
    "/ws/sdk/ios/v1/test2.php": {"test": 2},
    "/ws/sdk/ios/v1/test3.php": {"test": 3},
    "/ws/sdk/ios/v1/test4.php": {"test": 4},
    "/ws/generic/dictionary.php": {"dictionary": {"CLOSE": "Close (service)"}},
    "/ws/sdk/generic/v1/notifications.php": {"notifications": []},
}

FEEDBACK_FORM_PATH = "/ws/sdk/generic/v1/feedback/feedbackForm.php"

# The badge and push paths echo the request they answer.
ECHOING_PATHS = ("/ws/sdk/generic/v1/push_registration.php", "/ws/sdk/generic/v1/badge_management.php")


def quote(text):
    return urllib.parse.quote(text, safe="")


def script_for(path):
    try:
        with open(os.path.join(FOLDER, "scripts", path.strip("/").replace("/", "_"))) as f:
            return json.load(f)
    except (FileNotFoundError, ValueError):
        return None


def html(title):
    return "<html><head><title>%s</title></head><body><h1>%s</h1></body></html>" % (title, title)


class Handler(RequestLines, http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.handle_request()

    def do_POST(self):
        self.handle_request()

    def handle_request(self):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b""
        path = urllib.parse.urlsplit(self.path).path
        self.log_request_line(path, raw)
        script = script_for(path)
        if script is not None:
            self.scripted(script)
        else:
            self.standard(path, raw)

    def log_request_line(self, path, raw):
        text = raw.decode("utf-8", "replace")
        form = urllib.parse.parse_qsl(text, keep_blank_values=True)
        headers = urllib.parse.urlencode(list(self.headers.items()))
        line = "\t".join([self.command, quote(path), quote(headers), quote(text), quote(urllib.parse.urlencode(form))])
        with open(os.path.join(FOLDER, "requests.log"), "a") as log:
            log.write(line + "\n")

    def standard(self, path, raw):
        if path in ECHOING_PATHS:
            form = dict(urllib.parse.parse_qsl(raw.decode("utf-8", "replace"), keep_blank_values=True))
            answer = {"request": form.get("requestname", ""), "status": "0", "value": form.get("manage", "1")}
            self.answer(200, json.dumps(answer, separators=(",", ":")), "application/json")
        elif path == "/ws/sdk/generic/v1/setevents.php":
            self.answer(200, "ACK", "text/plain")
        elif path in SERVICE_ANSWERS:
            self.answer(200, json.dumps(SERVICE_ANSWERS[path], separators=(",", ":")), "application/json")
        elif path.startswith("/static/"):
            name = os.path.basename(path)
            try:
                with open(os.path.join(FOLDER, "static", name), "rb") as f:
                    self.answer(200, f.read(), mimetypes.guess_type(name)[0] or "image/png")
            except FileNotFoundError:
                self.answer(404, html("Not Found"), "text/html")
        elif path == FEEDBACK_FORM_PATH:
            self.feedback_form()
        elif path.startswith("/page/") and path[6:].isdigit():
            self.answer(int(path[6:]), html("Page " + path[6:]), "text/html")
        elif path.startswith("/redirect/") and path[10:].isdigit():
            left = int(path[10:])
            target = "/page/200" if left == 0 else "/redirect/%d" % (left - 1)
            self.answer(302, "", "text/plain", [("Location", target)])
        else:
            self.answer(404, html("Not Found"), "text/html")

    def feedback_form(self):
        # The request log keeps paths only; the form's fields travel in its query.
        fields = urllib.parse.parse_qsl(urllib.parse.urlsplit(self.path).query, keep_blank_values=True)
        with open(os.path.join(FOLDER, "feedback.log"), "a") as log:
            log.write(urllib.parse.urlencode(fields) + "\n")
        self.answer(200, html("Feedback"), "text/html")

    def scripted(self, script):
        time.sleep(float(script.get("delay", 0)))
        status = int(script.get("status", 200))
        body = script.get("body", "")
        if "static" in script:
            with open(os.path.join(FOLDER, "static", os.path.basename(script["static"])), "rb") as f:
                body = f.read()
        content_type = script.get("content_type", "application/json")
        fault = script.get("fault")
        if fault == "held":
            open(os.path.join(FOLDER, "held"), "w").close()
            deadline = time.time() + 60
            while not os.path.exists(os.path.join(FOLDER, "release")) and time.time() < deadline:
                time.sleep(0.02)
        if fault == "closed":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif fault == "reset":
            self.close_connection = True
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.connection.close()
        elif fault == "truncated":
            data = body.encode()
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif fault == "huge":
            self.answer(status, b"{" + b" " * (int(script.get("bytes", 17 * 1024 * 1024)) - 2) + b"}", content_type)
        elif fault == "trailing_lf":
            self.answer(status, body + "\n", content_type)
        else:
            self.answer(status, body, content_type)

    def answer(self, status, body, content_type, headers=()):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that goes away mid-answer (a time-out test) is no error


server = listen(Server, PORT, Handler)
with open(os.path.join(FOLDER, "port.new"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(FOLDER, "port.new"), os.path.join(FOLDER, "port"))
server.serve_forever()
