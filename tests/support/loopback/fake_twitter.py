"""A fake Twitter sign-in service for the Twitter client's tests, over HTTPS.

  fake_twitter.py PORT FOLDER CERT KEY CONSUMER_KEY CONSUMER_SECRET [IMAGE_PORT IMAGE_KEY]

It answers on 127.0.0.1 under the name the client is given (the test leaf
covers localhost). Every call but the authorisation page must carry an
"Authorization: OAuth ..." header whose HMAC-SHA1 signature this service
recomputes by the OAuth 1.0a rules from the header's fields and the query; a
mismatch is answered 401 with "WWW-Authenticate: OAuth".

  GET /oauth/request_token   needs oauth_callback="oob"; signed with the
                             consumer secret and an empty token secret:
                             oauth_token=RT&oauth_token_secret=RTS&oauth_callback_confirmed=true
  GET /oauth/authorize       ?oauth_token=RT: an HTML page showing the PIN
  GET /oauth/access_token    oauth_token=RT and oauth_verifier, signed with
                             RTS: the access token AT/ATS, user_id 42 and the
                             screen name; a wrong PIN is 403 with a text body
  GET /account/verify_credentials.json
                             signed with token AT and ATS: 200 with JSON
  POST /1/statuses/update.json
                             a form body "status=...", signed with AT and ATS
                             over the header's oauth_ fields and the body:
                             200 with the status as JSON
  POST /1/friendships/create.json
                             the query follow=true&screen_name=..., no body,
                             signed likewise: 200 with the user as JSON
(The signature covers only the header's "oauth_" fields, the query and a
form body, so a parameter the client also put in its header counts once.)

With IMAGE_PORT, a plain-HTTP image host listens there too:
  POST /2/upload.json        needs "X-Auth-Service-Provider" naming
                             https://<this host>/1/account/verify_credentials.json
                             and "X-Verify-Credentials-Authorization" signing a
                             GET of it with AT and ATS (else 401), and the
                             form's "key" to be IMAGE_KEY (else 403); saves
                             the body as FOLDER/upload.body and answers
                             {"url": "http://pic.kestrova.test/p/1"}

Files in FOLDER steer it:
  fail_next      a status, optionally a space and a body: the next signed
                 call is answered with them (an HTML page when no body is
                 given), and the file is removed
  reply_extra    text appended (after "&") to the next token reply, then removed
  hold           while present, token replies, status updates and photo
                 uploads wait until "release" appears
  fail_follow    while present, follow calls are answered 403
  image_reply    the next photo upload's answer, then removed: "nourl",
                 "nonstring", "malformed", "truncated", "garbage" (8 MiB),
                 a status ("404", "503"; the body still has a link),
                 "cut" (the good reply's header, half its body, a close),
                 "reset", "stall" (nothing for 30 s)
                 or "trickle" (the good reply a few bytes every 0.3 s)
Every request is logged to FOLDER/requests.log as one line of tab-separated
method, path, query, status, the header's OAuth fields (a form-encoded
query) and the form body as sent; "held" is written when a reply starts
waiting. Its output is service_output.py's: the ports it listens on, a line
per request.
"""
import base64
import hashlib
import hmac
import http.server
import json
import os
import re
import socket
import ssl
import struct
import sys
import threading
import time
import urllib.parse

from service_output import RequestLines, listen

PORT, FOLDER, CERT, KEY, CONSUMER_KEY, CONSUMER_SECRET = sys.argv[1:7]
IMAGE_PORT, IMAGE_KEY = (sys.argv[7:9] + [None, None])[:2]
PHOTO_LINK = "http://pic.kestrova.test/p/1"
UNRESERVED = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~"
REQUEST_TOKEN, REQUEST_SECRET = "RT", "RTS"
ACCESS_TOKEN, ACCESS_SECRET = "AT", "ATS"
PIN = "7731049"
USER_ID, SCREEN_NAME = "42", "kestrova_fan"


def encode(text):
    return "".join(c if c in UNRESERVED else "".join("%%%02X" % b for b in c.encode()) for c in text)


def header_fields(header):
    if not header or not header.startswith("OAuth "):
        return None
    return {name: urllib.parse.unquote(value) for name, value in re.findall(r'([A-Za-z_]+)="([^"]*)"', header[6:])}


def signature_of(method, url, fields, query, token_secret, body=""):
    pairs = [(encode(n), encode(v)) for n, v in fields.items() if n.startswith("oauth_") and n != "oauth_signature"]
    pairs += [(encode(n), encode(v)) for n, v in urllib.parse.parse_qsl(query, keep_blank_values=True)]
    pairs += [(encode(n), encode(v)) for n, v in urllib.parse.parse_qsl(body, keep_blank_values=True)]
    text = "&".join(n + "=" + v for n, v in sorted(pairs))
    base = "&".join([method, encode(url), encode(text)])
    key = encode(CONSUMER_SECRET) + "&" + encode(token_secret)
    return base64.b64encode(hmac.new(key.encode(), base.encode(), hashlib.sha1).digest()).decode()


def hold_while_asked():
    if os.path.exists(os.path.join(FOLDER, "hold")):
        with open(os.path.join(FOLDER, "held"), "w"):
            pass
        deadline = time.time() + 30
        while not os.path.exists(os.path.join(FOLDER, "release")) and time.time() < deadline:
            time.sleep(0.02)


def take_file(name):
    path = os.path.join(FOLDER, name)
    try:
        with open(path) as f:
            text = f.read().strip()
        os.remove(path)
        return text
    except FileNotFoundError:
        return None


class Handler(RequestLines, http.server.BaseHTTPRequestHandler):
    def setup(self):
        # The handshake runs on the connection's own thread.
        self.request = context.wrap_socket(self.request, server_side=True)
        super().setup()

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="text/plain", headers=()):
        data = body.encode()
        # Logged before the answer goes out: a test reads the log as soon as
        # its client has the answer, and must find the line already there.
        self.record["status"] = status
        self.write_log_line()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def write_log_line(self):
        if self.record["logged"]:
            return
        self.record["logged"] = True
        url = self.record["url"]
        oauth = urllib.parse.urlencode(self.record["oauth"] or {})
        body = self.record["body"]
        with open(os.path.join(FOLDER, "requests.log"), "a") as log:
            log.write("\t".join([self.command, url.path, url.query, str(self.record["status"]), oauth, body]) + "\n")

    def start_record(self):
        url = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length", "0"))
        data = self.rfile.read(length) if length else b""
        self.record = {"status": 0, "oauth": None, "url": url, "logged": False, "data": data,
                       "body": data.decode("utf-8", "replace")}
        return url

    def do_GET(self):
        self.answer_call()

    def do_POST(self):
        self.answer_call()

    def answer_call(self):
        url = self.start_record()
        try:
            self.route(url)
        finally:
            # A request that ended without an answer is logged all the same.
            self.write_log_line()

    def update_status(self, url, fields):
        if not self.signed_by_user(url, fields) or self.forced_failure():
            return
        status = dict(urllib.parse.parse_qsl(self.record["body"])).get("status")
        if status is None:
            self.reply(403, "Missing status")
            return
        hold_while_asked()
        self.reply(200, json.dumps({"id": 1, "text": status}), "application/json")

    def follow(self, url, fields):
        if not self.signed_by_user(url, fields) or self.forced_failure():
            return
        query = dict(urllib.parse.parse_qsl(url.query))
        if os.path.exists(os.path.join(FOLDER, "fail_follow")):
            self.reply(403, "You are unable to follow more people at this time.")
            return
        if query.get("follow") != "true" or not query.get("screen_name") or self.record["data"]:
            self.reply(400, "follow=true, a screen name and no body")
            return
        self.reply(200, json.dumps({"screen_name": query["screen_name"]}), "application/json")

    def route(self, url):
        if self.command == "GET" and url.path == "/oauth/authorize":
            token = dict(urllib.parse.parse_qsl(url.query)).get("oauth_token", "")
            self.reply(200, "<html><body><p>Token %s</p><p>PIN <b>%s</b></p></body></html>" % (token, PIN),
                       "text/html")
            return
        routes = {("GET", "/oauth/request_token"): self.request_token,
                  ("GET", "/oauth/access_token"): self.access_token,
                  ("GET", "/account/verify_credentials.json"): self.verify_credentials,
                  ("POST", "/1/statuses/update.json"): self.update_status,
                  ("POST", "/1/friendships/create.json"): self.follow}
        if (self.command, url.path) not in routes:
            self.reply(404, "no such call")
            return
        fields = header_fields(self.headers.get("Authorization"))
        self.record["oauth"] = fields
        if fields is None or fields.get("oauth_consumer_key") != CONSUMER_KEY:
            self.refuse_signature()
            return
        routes[(self.command, url.path)](url, fields)

    def signed(self, url, fields, token_secret):
        expected = signature_of(self.command, "https://" + self.headers["Host"] + url.path, fields, url.query,
                                token_secret, self.record["body"])
        if hmac.compare_digest(expected, fields.get("oauth_signature", "")):
            return True
        self.refuse_signature()
        return False

    def signed_by_user(self, url, fields):
        if fields.get("oauth_token") != ACCESS_TOKEN:
            self.refuse_signature()
            return False
        return self.signed(url, fields, ACCESS_SECRET)

    def refuse_signature(self):
        self.reply(401, "Could not authenticate you.", headers=[("WWW-Authenticate", 'OAuth realm="fake"')])

    def forced_failure(self):
        forced = take_file("fail_next")
        if forced:
            status, _, body = forced.partition(" ")
            self.reply(int(status), body or "<html><body><h1>Something is technically wrong.</h1></body></html>",
                       "text/html")
        return bool(forced)

    def token_reply(self, text):
        extra = take_file("reply_extra")
        if extra:
            text += "&" + extra
        hold_while_asked()
        self.reply(200, text)

    def request_token(self, url, fields):
        if not self.signed(url, fields, "") or self.forced_failure():
            return
        if fields.get("oauth_callback") != "oob" or "oauth_token" in fields:
            self.reply(400, "oauth_callback must be oob, with no token")
            return
        self.token_reply("oauth_token=%s&oauth_token_secret=%s&oauth_callback_confirmed=true" %
                         (REQUEST_TOKEN, REQUEST_SECRET))

    def access_token(self, url, fields):
        if fields.get("oauth_token") != REQUEST_TOKEN or not self.signed(url, fields, REQUEST_SECRET):
            if fields.get("oauth_token") != REQUEST_TOKEN:
                self.refuse_signature()
            return
        if self.forced_failure():
            return
        if fields.get("oauth_verifier") != PIN:
            self.reply(403, "Invalid oauth_verifier parameter")
            return
        self.token_reply("oauth_token=%s&oauth_token_secret=%s&user_id=%s&screen_name=%s" %
                         (ACCESS_TOKEN, ACCESS_SECRET, USER_ID, SCREEN_NAME))

    def verify_credentials(self, url, fields):
        if not self.signed_by_user(url, fields):
            return
        self.reply(200, json.dumps({"id": int(USER_ID), "screen_name": SCREEN_NAME}), "application/json")


class ImageHostHandler(RequestLines, http.server.BaseHTTPRequestHandler):
    """The image host: plain HTTP, one call."""

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_line(self, status, oauth):
        with open(os.path.join(FOLDER, "requests.log"), "a") as log:
            log.write("\t".join(["POST", self.path, "", str(status), urllib.parse.urlencode(oauth or {}), ""]) + "\n")

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with open(os.path.join(FOLDER, "upload.body"), "wb") as saved:
            saved.write(body)
        with open(os.path.join(FOLDER, "upload.headers"), "w") as saved:
            for name in ("Content-Type", "X-Auth-Service-Provider", "X-Verify-Credentials-Authorization"):
                saved.write("%s: %s\n" % (name, self.headers.get(name, "")))
        provider = "https://127.0.0.1:%s/1/account/verify_credentials.json" % PORT
        fields = header_fields(self.headers.get("X-Verify-Credentials-Authorization"))
        if (self.path != "/2/upload.json" or self.headers.get("X-Auth-Service-Provider") != provider or
                fields is None or fields.get("oauth_consumer_key") != CONSUMER_KEY or
                fields.get("oauth_token") != ACCESS_TOKEN or not hmac.compare_digest(
                    signature_of("GET", provider, fields, "", ACCESS_SECRET), fields.get("oauth_signature", ""))):
            self.log_line(401, fields)
            return self.answer(401, b'{"error": "could not verify the credentials"}')
        if b'name="key"\r\n\r\n' + IMAGE_KEY.encode() + b"\r\n" not in body:
            self.log_line(403, fields)
            return self.answer(403, b'{"error": "bad key"}')
        self.log_line(200, fields)
        hold_while_asked()
        good = json.dumps({"url": PHOTO_LINK}).encode()
        mode = take_file("image_reply")
        if mode is None:
            return self.answer(200, good)
        if mode.isdigit():
            return self.answer(int(mode), json.dumps({"url": PHOTO_LINK, "error": "refused"}).encode())
        if mode == "reset":
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.connection.close()
            return
        if mode == "stall":
            time.sleep(30)
            return
        if mode == "cut":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(good)))
            self.end_headers()
            self.wfile.write(good[:len(good) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if mode == "trickle":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(good)))
            self.end_headers()
            for start in range(0, len(good), 8):
                self.wfile.write(good[start:start + 8])
                self.wfile.flush()
                time.sleep(0.3)
            return
        self.answer(200, {
            "nourl": b'{"link": "http://pic.kestrova.test/p/1"}',
            "nonstring": b'{"url": 17}',
            "malformed": b'{"url": "http://pic.kestrova.test/p/1",}',
            "truncated": good[:len(good) // 2],
            "garbage": b"\xff<" * (4 << 20),
        }[mode])


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that leaves mid-handshake (a port probe) is no error


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(CERT, KEY)
server = listen(Server, PORT, Handler)
if IMAGE_PORT:
    image_host = listen(Server, IMAGE_PORT, ImageHostHandler)
    threading.Thread(target=image_host.serve_forever, daemon=True).start()
server.serve_forever()
