"""A fake Twitter sign-in service for the Twitter client's tests, over HTTPS.

  fake_twitter.py PORT FOLDER CERT KEY CONSUMER_KEY CONSUMER_SECRET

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

Files in FOLDER steer it:
  fail_next      a status, optionally a space and a body: the next signed
                 call is answered with them (an HTML page when no body is
                 given), and the file is removed
  reply_extra    text appended (after "&") to the next token reply, then removed
  hold           while present, token replies wait until "release" appears
Every request is logged to FOLDER/requests.log as one line of tab-separated
method, path, query, status and the header's OAuth fields (a form-encoded
query); "held" is written when a reply starts waiting.
"""
import base64
import hashlib
import hmac
import http.server
import json
import os
import re
import ssl
import sys
import time
import urllib.parse

PORT, FOLDER, CERT, KEY, CONSUMER_KEY, CONSUMER_SECRET = sys.argv[1:7]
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


def signature_of(method, url, fields, query, token_secret):
    pairs = [(encode(n), encode(v)) for n, v in fields.items() if n not in ("oauth_signature", "realm")]
    pairs += [(encode(n), encode(v)) for n, v in urllib.parse.parse_qsl(query, keep_blank_values=True)]
    text = "&".join(n + "=" + v for n, v in sorted(pairs))
    base = "&".join([method, encode(url), encode(text)])
    key = encode(CONSUMER_SECRET) + "&" + encode(token_secret)
    return base64.b64encode(hmac.new(key.encode(), base.encode(), hashlib.sha1).digest()).decode()


def take_file(name):
    path = os.path.join(FOLDER, name)
    try:
        with open(path) as f:
            text = f.read().strip()
        os.remove(path)
        return text
    except FileNotFoundError:
        return None


class Handler(http.server.BaseHTTPRequestHandler):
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
        with open(os.path.join(FOLDER, "requests.log"), "a") as log:
            log.write("\t".join(["GET", url.path, url.query, str(self.record["status"]), oauth]) + "\n")

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        self.record = {"status": 0, "oauth": None, "url": url, "logged": False}
        try:
            self.route(url)
        finally:
            # A request that ended without an answer is logged all the same.
            self.write_log_line()

    def route(self, url):
        if url.path == "/oauth/authorize":
            token = dict(urllib.parse.parse_qsl(url.query)).get("oauth_token", "")
            self.reply(200, "<html><body><p>Token %s</p><p>PIN <b>%s</b></p></body></html>" % (token, PIN),
                       "text/html")
            return
        routes = {"/oauth/request_token": self.request_token, "/oauth/access_token": self.access_token,
                  "/account/verify_credentials.json": self.verify_credentials}
        if url.path not in routes:
            self.reply(404, "no such call")
            return
        fields = header_fields(self.headers.get("Authorization"))
        self.record["oauth"] = fields
        if fields is None or fields.get("oauth_consumer_key") != CONSUMER_KEY:
            self.refuse_signature()
            return
        routes[url.path](url, fields)

    def signed(self, url, fields, token_secret):
        expected = signature_of("GET", "https://" + self.headers["Host"] + url.path, fields, url.query, token_secret)
        if hmac.compare_digest(expected, fields.get("oauth_signature", "")):
            return True
        self.refuse_signature()
        return False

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
        if os.path.exists(os.path.join(FOLDER, "hold")):
            with open(os.path.join(FOLDER, "held"), "w"):
                pass
            deadline = time.time() + 30
            while not os.path.exists(os.path.join(FOLDER, "release")) and time.time() < deadline:
                time.sleep(0.02)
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
        if fields.get("oauth_token") != ACCESS_TOKEN or not self.signed(url, fields, ACCESS_SECRET):
            if fields.get("oauth_token") != ACCESS_TOKEN:
                self.refuse_signature()
            return
        self.reply(200, json.dumps({"id": int(USER_ID), "screen_name": SCREEN_NAME}), "application/json")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that leaves mid-handshake (a port probe) is no error


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(CERT, KEY)
Server(("127.0.0.1", int(PORT)), Handler).serve_forever()
