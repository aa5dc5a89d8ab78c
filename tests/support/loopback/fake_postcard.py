"""A fake postcard service for the postcard client's tests, over HTTPS.

  fake_postcard.py PORT FOLDER CERT KEY UID HELLO_KEY APP_KEY

Unless a reply was scripted for the path, it answers as the service does
(see SERVICE_REPLIES): /hello refuses an "appkey" other than APP_KEY
("APPKEY_INVALID"; a request without the field is not checked), takes the
first token made from UID and HELLO_KEY or a verification it issued, /account checks, signs in and creates
accounts (known@example.com and card@example.com exist, with the password
"correct horse battery"; the account signed in or created last is kept in
FOLDER/account), /account_info, /forgotpassword, /countries and the address book
(/addressbook/read, create, update, delete) answer with fixed data; /photo
reads the multipart "photo" JPEG's size and hands out a profile-photo
reference ("avatar-ref-<n>") for a 200 x 200 picture, a print-photo one
("photo-ref-<n>") for any other; /billing/info, /billing/process and
/postcard accept (enough credits and a saved card ending 4242; for
card@example.com no credit and no card, so that the order asks for one); /verify_address
verifies postal code 62701 (a whole address in the service's capitals),
verifies 99999 with parts missing or not text (no "city", no "country", a
numeric "state"), and finds no other (NOT_FOUND); any other
path (the analytics endpoint "/create" among them) answers
{"result": "ok", "reference": "", "message": ""}. Files in FOLDER steer it:

  script/<key>-<n>   one scripted reply for the path whose "/" are "_" in
                     <key>, taken in the order of <n> (one reply each); its
                     lines are "status", "fault", "delay", "location" and
                     "content-type" as "name value", then an empty line and
                     the body
  release            written by the test: one held reply goes on (the file
                     is taken by that reply)
  release-all        every held reply goes on, now and later

Faults: close (no reply), reset (TCP reset), hold (wait for a release),
cut (half the announced body, then close), huge (20 MiB of JSON), redirect
(302 to "location"). A delay is waited before the reply.

Every request is logged to FOLDER/requests.log (analytics events, path
"/create", to FOLDER/events.log instead) before it is answered, one
line of tab-separated, percent-encoded columns: method, path, query, the
headers, the raw body, the form fields as Python's parse_qsl reads the body,
the multipart text parts (percent-decoded, as the service reads them), the
multipart file parts (name=filename;content-type;size) and the request
line's target as sent (a "?" with nothing after it kept, which the query
column cannot show); the columns of pairs are "name=value&..." with both
sides percent-encoded. Each JPEG /photo
read is also logged to FOLDER/photos.log as its "WIDTHxHEIGHT" in pixels.
Its output is service_output.py's: the port it listens on, a line per request.
"""
import base64
import email.parser
import email.policy
import http.server
import os
import socket
import json
import ssl
import struct
import sys
import threading
import time
import urllib.parse

from service_output import RequestLines, listen

PORT, FOLDER, CERT, KEY, UID, HELLO_KEY, APP_KEY = sys.argv[1:8]
SCRIPT = os.path.join(FOLDER, "script")
DEFAULT_BODY = '{"result": "ok", "reference": "", "message": ""}'
log_lock = threading.Lock()

# The token a client without a verification sends: the device id's bytes
# combined with the key's by exclusive or, in Base64.
FIRST_TOKEN = base64.b64encode(bytes(ord(a) ^ ord(b) for a, b in zip(UID, HELLO_KEY))).decode()
ISSUED_VERIFICATION = "fake-verification-0001"
KNOWN_EMAIL = "known@example.com"
CARD_EMAIL = "card@example.com"  # PASSWORD too; no credits and no card on file, so an order asks for a card
PASSWORD = "correct horse battery"
ACCOUNT = os.path.join(FOLDER, "account")  # the account signed in or created last
COUNTRIES = [{"name": "United States", "timing": "2-5 days"}, {"name": "Canada", "timing": "5-8 days"},
             {"name": "Japan", "timing": "7-12 days"}]
RECIPIENTS = [{"id": "c1", "name": "Bob Example", "street1": "1 Main St", "city": "Chicago", "state": "IL"},
              {"id": "c2", "firstname": "Carol", "lastname": "Doe", "member": True, "has_address": False}]
created_contacts = [0]


def hello_reply(form):
    if form.get("appkey", APP_KEY) != APP_KEY:
        return {"result": "error", "reference": "APPKEY_INVALID", "message": "Invalid application key"}
    verification = form.get("verification", "")
    if verification == FIRST_TOKEN:
        return {"result": "ok", "verification": ISSUED_VERIFICATION, "price": "0.99", "price_international": "1.99"}
    if verification == ISSUED_VERIFICATION:
        return {"result": "ok", "price": "0.99", "price_international": "1.99"}
    return {"result": "error", "reference": "ERR_BAD_VERIFICATION", "message": "Unknown verification"}


def note_account(email):
    with log_lock, open(ACCOUNT + ".new", "w") as f:
        f.write(email)
    os.replace(ACCOUNT + ".new", ACCOUNT)


def account_reply(form):
    action, email = form.get("action"), form.get("email")
    known = email in (KNOWN_EMAIL, CARD_EMAIL)
    if action == "exists":
        return {"result": "ok", "reference": "ACCOUNT_EXISTS" if known else "NO_ACCOUNT"}
    if action == "login":
        if not known or form.get("password") != PASSWORD:
            return {"result": "error", "reference": "BAD_LOGIN"}
        note_account(email)
        return {"result": "ok"}
    if action == "create":
        if known:
            return {"result": "error", "reference": "ACCOUNT_EXISTS", "message": "Taken"}
        note_account(email)
        return {"result": "ok", "verification": ISSUED_VERIFICATION}
    return {"result": "error", "reference": "BAD_ACTION"}


def create_contact_reply(form):
    created_contacts[0] += 1
    return {"result": "ok", "id": "new%d" % created_contacts[0]}


def jpeg_size(data):
    """(width, height) from a JPEG's start-of-frame marker, or None."""
    at = 2
    while at + 9 < len(data) and data[at] == 0xFF:
        marker, length = data[at + 1], struct.unpack(">H", data[at + 2:at + 4])[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            height, width = struct.unpack(">HH", data[at + 5:at + 9])
            return width, height
        at += 2 + length
    return None


uploaded_photos = [0]


def record_photo_size(size):
    """Appends the uploaded picture's "WIDTHxHEIGHT" to FOLDER/photos.log,
    so that a test sees which pictures reached the service, not only their
    byte counts."""
    with log_lock, open(os.path.join(FOLDER, "photos.log"), "a") as log:
        log.write("%dx%d\n" % size)


def photo_reply(form, files):
    size = jpeg_size(files.get("photo", b""))
    if size is None:
        return {"result": "error", "reference": "NO_PHOTO", "message": "No photo"}
    record_photo_size(size)
    uploaded_photos[0] += 1
    kind = "avatar" if size == (200, 200) else "photo"
    return {"result": "ok", "ref": "%s-ref-%d" % (kind, uploaded_photos[0])}


def verify_address_reply(form):
    postal_code = form.get("postalcode", "")
    if postal_code == "62701":
        return {"result": "ok", "reference": "VERIFIED", "street1": "1 MAIN ST", "city": "SPRINGFIELD",
                "state": "IL", "postalcode": "62701-1234", "country": "United States"}
    if postal_code == "99999":
        return {"result": "ok", "reference": "VERIFIED", "street1": "9 GAP RD", "state": 5,
                "postalcode": "99999-0001"}
    return {"result": "ok", "reference": "NOT_FOUND", "message": "Address not found"}


BILLING_INFO = {"result": "ok", "have_billinginfo": True, "credits_needed_to_buy": 0, "credits_remain": 3,
                "credits_used": 1, "cost_of_needed_credits": 0.99, "lastfour": "4242"}
BILLING_BY_CARD = {"result": "ok", "have_billinginfo": False, "credits_needed_to_buy": 1, "credits_remain": 0,
                   "credits_used": 0, "cost_of_needed_credits": 0.99}


def billing_reply(form):
    try:
        with open(ACCOUNT) as f:
            account = f.read()
    except FileNotFoundError:
        account = None
    return BILLING_BY_CARD if account == CARD_EMAIL else BILLING_INFO

# Replies that read the uploaded files as well as the form.
FILE_REPLIES = {"/photo": photo_reply}

SERVICE_REPLIES = {
    "/billing/info": billing_reply,
    "/billing/process": lambda form: {"result": "ok"},
    "/postcard": lambda form: {"result": "ok"},
    "/hello": hello_reply,
    "/account": account_reply,
    "/account_info": lambda form: {"result": "ok", "displayname": "Ann Example", "postalcode": "60601"},
    "/forgotpassword": lambda form: {"result": "ok"},
    "/countries": lambda form: {"result": "ok", "countries": COUNTRIES},
    "/addressbook/read": lambda form: {"result": "ok", "recipients": RECIPIENTS},
    "/addressbook/create": create_contact_reply,
    "/verify_address": verify_address_reply,
}


def service_reply(path, form, payloads):
    if path in FILE_REPLIES:
        body = json.dumps(FILE_REPLIES[path](dict(form), payloads)).encode()
    else:
        answer = SERVICE_REPLIES.get(path)
        body = json.dumps(answer(dict(form))).encode() if answer else DEFAULT_BODY.encode()
    return {"status": "200", "fault": "", "delay": "0", "location": "", "content-type": "application/json",
            "body": body}


def quote(text):
    return urllib.parse.quote(text, safe="")


def pairs(items):
    return "&".join(quote(name) + "=" + quote(value) for name, value in items)


def take_scripted_reply(path):
    key = path.replace("/", "_")
    try:
        names = [n for n in os.listdir(SCRIPT) if n.startswith(key + "-") and n[len(key) + 1:].isdigit()]
    except FileNotFoundError:
        return None
    for name in sorted(names, key=lambda n: int(n[len(key) + 1:])):
        source = os.path.join(SCRIPT, name)
        taken = source + ".taken"
        try:
            os.rename(source, taken)  # one handler only takes it
        except FileNotFoundError:
            continue
        with open(taken, "rb") as f:
            head, _, body = f.read().partition(b"\n\n")
        reply = {"status": "200", "fault": "", "delay": "0", "location": "", "content-type": "application/json"}
        for line in head.decode().splitlines():
            name, _, value = line.partition(" ")
            reply[name] = value
        reply["body"] = body
        return reply
    return None


def multipart_parts(content_type, body):
    """The text parts, the file parts as logged, and the file parts' bytes by name."""
    texts, files, payloads = [], [], {}
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode() + b"\r\n\r\n" + body)
    if not message.is_multipart():
        return texts, files, payloads
    for part in message.iter_parts():
        name = part.get_param("name", header="content-disposition") or ""
        payload = part.get_payload(decode=True) or b""
        filename = part.get_filename()
        if filename is None:
            texts.append((name, urllib.parse.unquote(payload.decode("utf-8", "replace"))))
        else:
            files.append((name, "%s;%s;%d" % (filename, part.get_content_type(), len(payload))))
            payloads[name] = payload
    return texts, files, payloads


class Handler(RequestLines, http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        # The handshake runs on the connection's own thread.
        self.request = context.wrap_socket(self.request, server_side=True)
        super().setup()

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.handle_request(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        self.handle_request(self.rfile.read(length) if length else b"")

    def handle_request(self, body):
        url = urllib.parse.urlsplit(self.path)
        content_type = self.headers.get("Content-Type") or ""
        texts, files, payloads = ([], [], {})
        if content_type.startswith("multipart/form-data"):
            texts, files, payloads = multipart_parts(content_type, body)
        form = urllib.parse.parse_qsl(body.decode("utf-8", "replace"), keep_blank_values=True) \
            if body and not content_type.startswith("multipart/") else []
        columns = [self.command, url.path, url.query, pairs(self.headers.items()),
                   urllib.parse.quote_from_bytes(body, safe=""), pairs(form), pairs(texts), pairs(files),
                   quote(self.path)]
        # Logged before the answer: a test reads the log as soon as its
        # client has the answer.
        log_name = "events.log" if url.path == "/create" else "requests.log"
        with log_lock, open(os.path.join(FOLDER, log_name), "a") as log:
            log.write("\t".join(quote(c) if i < 3 else c for i, c in enumerate(columns)) + "\n")
        reply = take_scripted_reply(url.path) or service_reply(url.path, form, payloads)
        self.answer(reply)

    def answer(self, reply):
        fault = reply["fault"]
        time.sleep(float(reply["delay"]))
        if fault == "hold":
            self.hold()
        if fault == "close":
            self.close_connection = True
            return
        if fault == "reset":
            self.request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.request.close()
            self.close_connection = True
            return
        body = reply["body"]
        if fault == "huge":
            body = b'{"result": "ok", "padding": "' + b"x" * (20 * 1024 * 1024) + b'"}'
        self.send_response(int(reply["status"]))
        self.send_header("Content-Type", reply["content-type"])
        if fault == "redirect":
            self.send_header("Location", "https://127.0.0.1:%s%s" % (PORT, reply["location"]))
        self.send_header("Content-Length", str(len(body)))
        if fault == "cut":
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body[:len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        self.end_headers()
        self.wfile.write(body)

    def hold(self):
        with open(os.path.join(FOLDER, "held"), "a") as f:
            f.write("1\n")
        deadline = time.time() + 60
        release = os.path.join(FOLDER, "release")
        while time.time() < deadline:
            if os.path.exists(os.path.join(FOLDER, "release-all")):
                return
            try:
                os.rename(release, release + ".taken-%d" % threading.get_ident())
                return
            except FileNotFoundError:
                time.sleep(0.01)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a reset or a client that went away is part of the tests


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(CERT, KEY)
os.makedirs(SCRIPT, exist_ok=True)
listen(Server, PORT, Handler).serve_forever()
