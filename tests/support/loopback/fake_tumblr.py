"""A fake Tumblr service for the Tumblr share manager's tests.

  fake_tumblr.py PORT FOLDER CERT KEY CONSUMER_KEY CONSUMER_SECRET

One port on 127.0.0.1 speaks both plain HTTP (the four signed calls) and
HTTPS with the test CA's leaf (the authorisation page a web view opens): a
connection whose first byte starts a TLS handshake is wrapped, any other is
read as it comes. Every signed call must carry an "Authorization: OAuth ..."
header whose HMAC-SHA1 signature this service recomputes by the rules of
tests/fixtures/webclient/oauth_signing.py; a mismatch is answered 401.

  POST /oauth/request_token  no token: the request token rq-tok-41/rq-sec-52
  GET  /oauth/authorize      ?oauth_token=rq-tok-41: the user allows at once,
                             a 302 to the callback (FOLDER/callback, once, else
                             kestrova-tumblr://oauth?oauth_token=...&oauth_verifier=vrf-7f3a9)
  POST /oauth/access_token   the request token, the form body's oauth_verifier
                             signed with it: the access token ac-tok-63/ac-sec-74
  POST /v2/user/info         the access token: the user as JSON
                             (FOLDER/user_info when present, else one blog)
  POST /v2/blog/<blog>/post  the access token, multipart, signed over its text fields:
                             201; the photo is saved as FOLDER/photo.jpg

Files in FOLDER steer it:
  fail_next   the next signed call's fate, then removed: a status ("401",
              "500"), "reset" (the connection closed unanswered), "cut" (a
              200 whose body stops after 12 of the 64 bytes its header
              promises), "garbage" (a 200 HTML page) or "stall" (nothing for
              30 s); "<fate> <path>" is the fate of the next request to that
              path only, the authorisation page's included
Every request is logged to FOLDER/requests.log as one line of tab-separated
method, path, query, status, the header's OAuth fields (form-encoded), the
names of the fields the signature covered (comma-separated), the text fields
received (form-encoded) and each file as name|filename|type|size (comma-separated).
Its output is service_output.py's: the port it listens on, a line per request.
"""
import hmac
import http.server
import json
import os
import socket
import ssl
import struct
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures", "webclient"))
from oauth_signing import authorization_fields, form_pairs, multipart_fields, signature_of  # noqa: E402
from service_output import RequestLines, listen  # noqa: E402

PORT, FOLDER, CERT, KEY, CONSUMER_KEY, CONSUMER_SECRET = sys.argv[1:7]
REQUEST_TOKEN, ACCESS_TOKEN = "rq-tok-41", "ac-tok-63"
TOKENS = {REQUEST_TOKEN: "rq-sec-52", ACCESS_TOKEN: "ac-sec-74"}
VERIFIER = "vrf-7f3a9"
DEFAULT_CALLBACK = "kestrova-tumblr://oauth?oauth_token=%s&oauth_verifier=%s" % (REQUEST_TOKEN, VERIFIER)
DEFAULT_USER = {"meta": {"status": 200}, "response": {"user": {"name": "kestrova_fan", "blogs": [
    {"url": "http://kestrova-fan.tumblr.com/", "title": "Kestrova fan"}]}}}
TLS_HANDSHAKE = 0x16

lock = threading.Lock()


def encoded(pairs):
    return "&".join(urllib.parse.quote(k, safe="") + "=" + urllib.parse.quote(v, safe="") for k, v in pairs)


def take_file(name, accept=lambda text: True):
    path = os.path.join(FOLDER, name)
    with lock:
        if not os.path.exists(path):
            return None
        with open(path) as f:
            text = f.read().strip()
        if not accept(text):
            return None
        os.remove(path)
        return text


def take_fate(path, signed=True):
    """The fate steered for this request: one without a path is any signed call's."""
    text = take_file("fail_next", lambda t: t.split(" ", 1)[1:] in (([], [path]) if signed else ([path],)))
    return text.split(" ", 1)[0] if text else None


class Handler(RequestLines, http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.handle_call()

    def do_POST(self):
        self.handle_call()

    def handle_call(self):
        url = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        self.body = self.rfile.read(length) if length else b""
        self.record = {"method": self.command, "path": url.path, "query": url.query, "status": 0,
                       "oauth": "", "signed": "", "fields": "", "files": ""}
        self.logged = False
        try:
            self.route(url)
        finally:
            self.write_record()

    def write_record(self):
        """Once, before any reply goes out: a client that has its answer finds its request logged."""
        if self.logged:
            return
        self.logged = True
        line = "\t".join(str(self.record[k]) for k in
                         ("method", "path", "query", "status", "oauth", "signed", "fields", "files"))
        with lock, open(os.path.join(FOLDER, "requests.log"), "a") as log:
            log.write(line + "\n")

    def reply(self, status, body, content_type="text/plain"):
        data = body.encode()
        self.record["status"] = status
        self.write_record()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def route(self, url):
        if url.path == "/oauth/authorize":
            if not self.steered(take_fate(url.path, signed=False)):
                self.authorize(dict(form_pairs(url.query)))
            return
        token = self.verify(url)
        if token is None:
            return
        if self.steered(take_fate(url.path)):
            return
        if url.path == "/oauth/request_token" and token == "":
            return self.reply(200, "oauth_token=%s&oauth_token_secret=%s" % (REQUEST_TOKEN, TOKENS[REQUEST_TOKEN]))
        if url.path == "/oauth/access_token" and token == REQUEST_TOKEN:
            if dict(self.fields).get("oauth_verifier") != VERIFIER:
                return self.reply(401, "oauth_problem=verifier_invalid")
            return self.reply(200, "oauth_token=%s&oauth_token_secret=%s" % (ACCESS_TOKEN, TOKENS[ACCESS_TOKEN]))
        if url.path == "/v2/user/info" and token == ACCESS_TOKEN:
            path = os.path.join(FOLDER, "user_info")
            body = open(path).read() if os.path.exists(path) else json.dumps(DEFAULT_USER)
            return self.reply(200, body, "application/json")
        if url.path.startswith("/v2/blog/") and url.path.endswith("/post") and token == ACCESS_TOKEN:
            for part in self.files:
                with open(os.path.join(FOLDER, "photo.jpg"), "wb") as photo:
                    photo.write(part["text"].encode("latin-1"))
            return self.reply(201, json.dumps({"meta": {"status": 201, "msg": "Created"}}), "application/json")
        self.reply(404, "no such call")

    def steered(self, fate):
        """Answers as the fate says; False when there is none."""
        if fate == "reset":
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.close_connection = True
        elif fate == "cut":
            self.record["status"] = 200
            self.write_record()
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", "64")
            self.end_headers()
            self.wfile.write(b"oauth_token=")
            self.wfile.flush()
            self.close_connection = True
        elif fate == "garbage":
            self.reply(200, "<html><body>Service Unavailable</body></html>", "text/html")
        elif fate == "stall":
            # Logged now: a test waits for the stalled request to be under way.
            self.write_record()
            time.sleep(30)
        elif fate:
            self.reply(int(fate), "steered failure")
        return fate is not None

    def authorize(self, query):
        callback = take_file("callback") or DEFAULT_CALLBACK
        if query.get("oauth_token") != REQUEST_TOKEN:
            return self.reply(400, "unknown request token")
        self.record["status"] = 302
        self.write_record()
        self.send_response(302)
        self.send_header("Location", callback)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def verify(self, url):
        """The token key ("" for none) when the signature holds; otherwise refuses."""
        oauth = authorization_fields(self.headers.get("Authorization"))
        content_type = self.headers.get("Content-Type") or ""
        self.fields, self.files = [], []
        if content_type.startswith("multipart/form-data"):
            self.fields, self.files = multipart_fields(self.body, content_type)
            if self.fields is None:
                self.reply(400, "malformed multipart body")
                return None
            candidates = [self.fields, []]
        else:
            self.fields = form_pairs(self.body.decode("utf-8", "replace"))
            candidates = [self.fields]
        self.record["fields"] = encoded(self.fields)
        self.record["files"] = ",".join("%s|%s|%s|%d" % (f["name"], f["filename"], f["content_type"], f["size"])
                                        for f in self.files)
        if oauth is None or "oauth_signature" not in oauth or oauth.get("oauth_consumer_key") != CONSUMER_KEY:
            self.reply(401, "oauth_problem=parameter_absent")
            return None
        self.record["oauth"] = encoded(sorted((k, v) for k, v in oauth.items() if k != "oauth_signature"))
        token = oauth.get("oauth_token", "")
        if token and token not in TOKENS:
            self.reply(401, "oauth_problem=token_rejected")
            return None
        protocol = [(k, v) for k, v in oauth.items() if k not in ("realm", "oauth_signature")]
        url_text = "http://%s%s" % (self.headers.get("Host"), url.path)
        for pairs in candidates:
            expected = signature_of(self.command, url_text, protocol + pairs, CONSUMER_SECRET, TOKENS.get(token, ""))
            if hmac.compare_digest(expected, oauth["oauth_signature"]):
                self.record["signed"] = ",".join(name for name, _ in pairs)
                return token
        self.reply(401, "oauth_problem=signature_invalid")
        return None


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def finish_request(self, request, client_address):
        # The first byte tells a TLS client (the web view) from a plain one;
        # the handshake runs on the connection's own thread.
        try:
            first = request.recv(1, socket.MSG_PEEK)
            if first and first[0] == TLS_HANDSHAKE:
                request = context.wrap_socket(request, server_side=True)
        except (OSError, ssl.SSLError):
            return
        self.RequestHandlerClass(request, client_address, self)


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(CERT, KEY)
listen(Server, PORT, Handler).serve_forever()
