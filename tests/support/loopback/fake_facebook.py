"""A fake Facebook service for the Facebook client's tests, over HTTPS.

  fake_facebook.py PORT FOLDER CERT KEY PHOTO OBJECT [NAME=PORT ...] [--sample=FILE]

It answers on 127.0.0.1 for every name of the test leaf (the client's
resolver maps them there) and routes by the Host field's name and the path.

A client that cannot map names (the editor started by scripts/services,
configured by its settings file alone) reaches a name through a port of its
own instead: each NAME=PORT has the service listen on that port of 127.0.0.1
too, route every request there as one to NAME, and write 127.0.0.1:PORT
wherever an address it hands out names NAME (pictures, covers, redirects).
--sample=FILE puts a person's world in place of the tests' friends and
albums (scripts/services gives it, for a person trying the picker): FILE is
JSON, {"folder": a folder of JPEG photographs, "friends": [{"id", "name"}],
"pictures": {user id: the path of a PNG file}, "albums": [{"owner": a user
id, "name", "photos": [photos of the folder]}]}. "me/friends" lists its
friends, "<user id>/albums" the albums that user owns (ids from
SAMPLE_ALBUM_IDS, in the file's order), each photo at its own size (ids
from SAMPLE_PHOTO_IDS), served by img.cdn-a.test under /album/<file name>;
an album's cover is its first photo, a user's picture their PNG, served
under /pictures/<user id>.
Built-in routes:

  img.cdn-a.test   /png/<W>x<H>/<rrggbb>.png  a PNG of that size and colour,
                                              made when asked (at most 4096 a side)
                   /photo.jpg                 PHOTO, image/jpeg
                   /held.png                  a PNG held until released
                   /reset.png                 a PNG whose connection is reset
                                              halfway through the body
  graph.fb.test    /cdnjson                   302 to https://x.cdn-a.test:PORT/obj.json
  x.cdn-a.test, x.cdn-a.test.evil.test
                   /obj.json                  OBJECT as text/javascript
  127.0.0.1        the login dialog's pages, on the web host (WebKit
                   resolves names itself, so the dialog's origin is the
                   address; see "The login dialog's pages" below):
                   /dialog/oauth   the login page: checks client_id, type,
                                   redirect_uri, display and sdk (400 naming
                                   the first one missing or wrong), sets the
                                   cookie LOGIN_COOKIE and serves a form
                                   (approve, deny, cancel, error) and a link
                                   to another host
                   /login/submit   ?decision=...[&expires_in=N]: 302 to the
                                   decision's fbconnect callback
                   /dialog/dropped the connection is closed with no answer
  graph.fb.test    /<album id>/photos         an album's photos (see ALBUMS below)
  img.cdn-a.test   /photos/<id>/<W>x<H>.png   a photo at one of its sizes (PHOTO_SIZES),
                                              made at start; its four quarters in
                                              the photo's own colours
  any host         /dialog/oauth?...&redirect_uri=fb<APPID>[suffix]://authorize
                                              the browser sign-in: 302 to that
                                              address + "#access_token=T2&expires_in=5183999"
  graph.fb.test, api.fb.test: the Graph and REST calls, see "Graph and REST"
                                              below
  graph.fb.test, img.cdn-a.test: the photo picker's pictures and albums,
                                              see "Friend pictures and albums" below
Anything else is 404 with an HTML page, unless scripted.

Every route can be scripted through the files of its folder,
FOLDER/routes/<host and path, percent-encoded as one name>; a file there
overrides that field of the route's own reply (of an empty 200 for a route
with none) for as long as it is present:
  status         the status code
  content_type   the Content-Type
  body           the body's bytes
  redirect       a Location (status 302 unless "status" says otherwise)
  delay          seconds to wait before answering
  hold           while present, replies wait until "release" appears (or
                 their client leaves); the folder's "held" holds the number
                 of replies waiting
  drop           the connection is closed with no answer
  cut            a byte count: the header promises the whole body, that
                 many bytes follow, then the connection closes
  reset          the same, ended by a reset (RST) instead
  endless        the body never ends (no length, bytes until the client leaves)

Each request is logged, before any byte of the answer leaves, as one XML
property list FOLDER/requests/<6-digit sequence>.plist (written to a
temporary, then linked in under a number no record has): method, host (the name, lower case), authority (the
Host field), path, query (decoded [name, value] pairs in their order),
headers (names lower-cased), cookies, form ([name, value] pairs of a
form-encoded body), parts (a multipart body's name, filename, type, data;
the closing delimiter may be missing), body, route, hit (this route's
requests so far, this one included) and status (0 when none is sent);
characters a property list cannot carry are logged as U+FFFD. A fake
started again on a folder numbers on after the records already there, so
that what the earlier one received is kept.
FOLDER/ready appears once the service listens. Its output is
service_output.py's: the ports it listens on, a line per request.
"""
import html
import http.server
import json
import os
import re
import select
import socket
import ssl
import struct
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib
import plistlib

from png_writer import encode_png
from service_output import RequestLines, listen

PORT, FOLDER, CERT, KEY, PHOTO, OBJECT = sys.argv[1:7]
OPTIONS = sys.argv[7:]
NAME_PORTS = dict(option.split("=", 1) for option in OPTIONS if not option.startswith("--"))
SAMPLE_FILE = next((option[len("--sample="):] for option in OPTIONS if option.startswith("--sample=")), None)
ROUTES = os.path.join(FOLDER, "routes")
REQUESTS = os.path.join(FOLDER, "requests")
HOLD_LIMIT = 60  # seconds a held reply waits for its release at most
MAX_PNG_SIDE = 4096

UNSTORABLE = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff]")
NOT_FOUND = b"<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>"

LOCK = threading.Lock()
HITS = {}
SEQUENCE = [0]
WAITING = {}


def png(width, height, rgb):
    return encode_png(width, height, [b"\x00" + rgb * width] * height)


def origin(name):
    """"https://" and the authority a client reaches NAME at."""
    if name in NAME_PORTS:
        return "https://127.0.0.1:" + NAME_PORTS[name]
    return "https://%s:%s" % (name, PORT)


def route_folder(key):
    return os.path.join(ROUTES, urllib.parse.quote(key, safe=""))


def built_in(host, path):
    """The route's own reply, as a dict of the scripted files' fields; None
    for a route that has none."""
    if host == "img.cdn-a.test":
        if path == "/photo.jpg":
            with open(PHOTO, "rb") as f:
                return {"content_type": "image/jpeg", "body": f.read()}
        if path in ("/held.png", "/reset.png"):
            body = png(64, 48, b"\x20\x60\xc0")
            return {"content_type": "image/png", "body": body, **({"reset": len(body) // 2}
                                                                  if path == "/reset.png" else {})}
        parts = path.split("/")
        if len(parts) == 4 and parts[1] == "png" and parts[3].endswith(".png"):
            try:
                width, height = (int(n) for n in parts[2].split("x"))
                rgb = bytes.fromhex(parts[3][:-4])
            except ValueError:
                rgb = b""
            if len(rgb) == 3 and 0 < width <= MAX_PNG_SIDE and 0 < height <= MAX_PNG_SIDE:
                return {"content_type": "image/png", "body": png(width, height, rgb)}
    if host == "graph.fb.test" and path == "/cdnjson":
        return {"redirect": origin("x.cdn-a.test") + "/obj.json"}
    if host in ("x.cdn-a.test", "x.cdn-a.test.evil.test") and path == "/obj.json":
        return {"content_type": "text/javascript", "body": OBJECT.encode()}
    return album_photos_route(host, path)


# ---- Album photos: what the photo grid and the browser fetch.
# Each photo is served at every size of PHOTO_SIZES, largest first, as the
# service lists them; a photo's PNGs are its four quarters (top left, top
# right, bottom left, bottom right) in its own colours, so that a test can
# tell which photo, and which size, it was handed. The tests' wrapper
# (FacebookFakeService.h) declares the same albums, photos and colours.
PHOTO_SIZES = ((2048, 1536), (720, 540), (480, 360), (130, 97))
PHOTO_PATTERNS = {
    "5201": ("ff0000", "00ff00", "0000ff", "ffffff"),
    "5202": ("ffff00", "00ffff", "ff00ff", "000000"),
    "5203": ("ff8000", "8000ff", "008080", "808080"),
    "5204": ("804000", "004080", "408000", "c0c0c0"),
}
MISSING_FULL_SIZE = "5204"  # its largest file answers 404 with an HTML page
BARE_PHOTO = "5205"  # listed without "images"
ALBUMS = {
    "5101": ["5201", "5202", "5203"],
    "5102": [],
    "5103": [MISSING_FULL_SIZE, BARE_PHOTO],
    "5104": None,  # the service fails: 500 with a Graph error
}

# ---- The sample world (--sample=FILE): real photographs for a person trying
# the photo picker.
SAMPLE_ALBUM_IDS = 5106  # the first sample album's id, the next ones counting up
SAMPLE_PHOTO_IDS = 5301
SAMPLE_PATH = "/album/"
SAMPLE_PICTURES_PATH = "/pictures/"


def jpeg_size(data):
    """(width, height) from a JPEG's frame header, or None."""
    at = 2
    while at + 9 <= len(data) and data[at] == 0xFF:
        marker = data[at + 1]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            height, width = struct.unpack(">HH", data[at + 5:at + 9])
            return width, height
        at += 2 + struct.unpack(">H", data[at + 2:at + 4])[0]
    return None


class Sample:
    """The world of FILE: its folder, friends, pictures, albums ({album id:
    {"owner", "name", "photos": [photo ids]}}) and photos ({photo id: (file
    name, width, height)}); a photo that is no JPEG is left out."""

    def __init__(self, path):
        with open(path) as f:
            world = json.load(f)
        self.folder = world["folder"]
        self.friends = world["friends"]
        self.pictures = world["pictures"]
        self.photos, self.albums = {}, {}
        sizes = {}
        for number, album in enumerate(world["albums"]):
            ids = []
            for name in album["photos"]:
                if name not in sizes:
                    with open(os.path.join(self.folder, name), "rb") as f:
                        sizes[name] = jpeg_size(f.read())
                if sizes[name]:
                    photo = str(SAMPLE_PHOTO_IDS + len(self.photos))
                    self.photos[photo] = (name,) + sizes[name]
                    ids.append(photo)
            self.albums[str(SAMPLE_ALBUM_IDS + number)] = {"owner": album["owner"], "name": album["name"],
                                                            "photos": ids}

    def albums_of(self, user):
        return [{"id": album, "name": entry["name"]} for album, entry in self.albums.items() if entry["owner"] == user]

    def cover(self, album):
        """The address of the album's cover, None for no sample album or an empty one."""
        photos = self.albums.get(album, {}).get("photos")
        return self.source(photos[0]) if photos else None

    def picture(self, user):
        return origin("img.cdn-a.test") + SAMPLE_PICTURES_PATH + user if user in self.pictures else None

    def source(self, photo):
        return origin("img.cdn-a.test") + SAMPLE_PATH + urllib.parse.quote(self.photos[photo][0])

    def file(self, path):
        """The reply serving one of the world's photographs or pictures, or None."""
        if path.startswith(SAMPLE_PICTURES_PATH):
            file, content_type = self.pictures.get(path[len(SAMPLE_PICTURES_PATH):]), "image/png"
        else:
            name = urllib.parse.unquote(path[len(SAMPLE_PATH):])
            known = name in {photo[0] for photo in self.photos.values()}
            file, content_type = os.path.join(self.folder, name) if known else None, "image/jpeg"
        if not file:
            return None
        with open(file, "rb") as f:
            return {"content_type": content_type, "body": f.read()}


SAMPLE = Sample(SAMPLE_FILE) if SAMPLE_FILE else None
if SAMPLE:
    ALBUMS.update((album, entry["photos"]) for album, entry in SAMPLE.albums.items())


PHOTO_FILES = {}  # path -> PNG bytes, filled by make_photo_files
PHOTO_FILES_MADE = threading.Event()
PHOTO_FILE = re.compile(r"^/photos/\d+/\d+x\d+\.png$")


def quartered_png(width, height, colours):
    rgb = [bytes.fromhex(colour) for colour in colours]
    left, top = width // 2, height // 2
    upper = b"\x00" + rgb[0] * left + rgb[1] * (width - left)
    lower = b"\x00" + rgb[2] * left + rgb[3] * (width - left)
    return encode_png(width, height, [upper] * top + [lower] * (height - top))


def photo_file_path(photo, width, height):
    return "/photos/%s/%dx%d.png" % (photo, width, height)


def make_photo_files():
    """Every photo's PNGs, made once on a thread of their own so that the
    service listens at once; a request for one waits until they are made."""
    for photo, colours in PHOTO_PATTERNS.items():
        for width, height in PHOTO_SIZES:
            if photo == MISSING_FULL_SIZE and (width, height) == PHOTO_SIZES[0]:
                continue
            PHOTO_FILES[photo_file_path(photo, width, height)] = quartered_png(width, height, colours)
    PHOTO_FILES_MADE.set()


def photo_object(photo):
    if SAMPLE and photo in SAMPLE.photos:
        name, width, height = SAMPLE.photos[photo]
        return {"id": photo, "name": os.path.splitext(os.path.basename(name))[0],
                "images": [{"width": width, "height": height, "source": SAMPLE.source(photo)}]}
    entry = {"id": photo, "name": "Photo " + photo}
    if photo != BARE_PHOTO:
        entry["images"] = [{"width": width, "height": height,
                            "source": origin("img.cdn-a.test") + photo_file_path(photo, width, height)}
                           for width, height in PHOTO_SIZES]
    return entry


def album_photos_route(host, path):
    """The reply of an album-photos route, or None when the path is none."""
    if host == "graph.fb.test":
        parts = path.split("/")
        if len(parts) == 3 and parts[2] == "photos" and parts[1] in ALBUMS:
            photos = ALBUMS[parts[1]]
            if photos is None:
                error = {"error": {"message": "An unexpected error has occurred. Please retry your request later.",
                                   "type": "OAuthException", "code": 2}}
                return {"status": 500, "content_type": "text/javascript; charset=UTF-8",
                        "body": json.dumps(error).encode()}
            return {"content_type": "text/javascript; charset=UTF-8",
                    "body": json.dumps({"data": [photo_object(photo) for photo in photos]}).encode()}
    if host == "img.cdn-a.test" and path.startswith((SAMPLE_PATH, SAMPLE_PICTURES_PATH)) and SAMPLE:
        return SAMPLE.file(path)
    if host == "img.cdn-a.test" and PHOTO_FILE.match(path):
        PHOTO_FILES_MADE.wait(HOLD_LIMIT)
        if path in PHOTO_FILES:
            return {"content_type": "image/png", "body": PHOTO_FILES[path]}
        return {"status": 404, "content_type": "text/html", "body": NOT_FOUND}
    return None


# ---- The login dialog's pages

WEB_HOST = "127.0.0.1"
APP_ID = "350685531728"  # FacebookFakeService::kAppID
# What the login dialog's page must be asked with, as the session asks.
LOGIN_QUERY = {"client_id": APP_ID, "type": "user_agent", "redirect_uri": "fbconnect://success",
               "display": "touch", "sdk": "ios"}
LOGIN_COOKIE = ("fake_login", "page-seen")  # FacebookFakeService::kLoginCookieName, kLoginCookieValue
LOGIN_TOKEN = "DIALOG-TOKEN-5"  # FacebookFakeService::kDialogToken
LOGIN_EXPIRES_IN = "5183999"  # FacebookFakeService::kDialogExpiresIn, the form's approve
DECISIONS = {
    "deny": "fbconnect://success?error=access_denied",
    "cancel": "fbconnect://cancel",
    "error": "fbconnect://cancel?error_code=190&error_msg=Session%20expired",
}


def login_page():
    # The buttons are large and apart, so a tap at an element's centre is unambiguous.
    button = ("<button id='%s' name='decision' value='%s' "
              "style='display:block;width:240px;height:48px;margin:8px'>%s</button>")
    return ("<!DOCTYPE html><html><head><title>Log in</title></head><body style='margin:0'>"
            "<form action='/login/submit' method='get'>"
            "<input type='hidden' name='expires_in' value='" + LOGIN_EXPIRES_IN + "'>" +
            "".join(button % (d, d, d) for d in ("approve", "deny", "cancel", "error")) +
            "</form><a id='elsewhere' href='https://127.0.0.2:" + PORT + "/terms' "
            "style='display:block;width:240px;height:48px;margin:8px'>terms</a></body></html>").encode()


def refused(why):
    return {"status": 400, "content_type": "text/html",
            "body": ("<html><body><p id='refused'>%s</p></body></html>" % html.escape(why)).encode()}


def login_route(host, path, query):
    """The reply of a login dialog's page (as built_in's), or None for
    another route."""
    if host != WEB_HOST:
        return None
    fields = dict(query)
    if path == "/dialog/oauth":
        for name, expected in LOGIN_QUERY.items():
            if fields.get(name) != expected:
                return refused("%s: %s, expected %s" % (name, fields.get(name, "missing"), expected))
        return {"content_type": "text/html", "body": login_page(),
                "headers": [("Set-Cookie", "%s=%s; Path=/; Secure; HttpOnly" % LOGIN_COOKIE)]}
    if path == "/login/submit":
        decision = fields.get("decision")
        if decision == "approve":
            expires = fields.get("expires_in")
            return {"redirect": "fbconnect://success#access_token=" + LOGIN_TOKEN +
                    ("&expires_in=" + expires if expires is not None else "")}
        if decision in DECISIONS:
            return {"redirect": DECISIONS[decision]}
        return refused("decision: %s, expected approve, deny, cancel or error" % fields.get("decision", "missing"))
    if path == "/dialog/dropped":
        return {"drop": True}
    return None


# ---- The browser sign-in: the dialog endpoint asked to come back to an
# application's URL scheme (the login dialog's own address, fbconnect://,
# is not this section's).
BROWSER_REDIRECT = re.compile(r"fb[0-9]+[A-Za-z0-9]*://authorize$")
BROWSER_TOKEN_FRAGMENT = "#access_token=T2&expires_in=5183999"


def browser_sign_in(path, query):
    """The reply to a browser sign-in, as built_in's; None for any other request."""
    if path != "/dialog/oauth":
        return None
    redirect = dict(urllib.parse.parse_qsl(query, keep_blank_values=True)).get("redirect_uri", "")
    if not BROWSER_REDIRECT.match(redirect):
        return None
    return {"redirect": redirect + BROWSER_TOKEN_FRAGMENT}


def scripted(folder):
    """The fields the route's folder scripts."""
    def read(name):
        try:
            with open(os.path.join(folder, name), "rb") as f:
                return f.read()
        except (FileNotFoundError, NotADirectoryError):
            return None
    reply = {}
    for name, convert in (("status", int), ("content_type", bytes.decode), ("body", bytes),
                          ("redirect", lambda b: b.decode().strip()), ("delay", float), ("cut", int),
                          ("reset", int)):
        value = read(name)
        if value is not None:
            reply[name] = convert(value)
    for flag in ("hold", "drop", "endless"):
        if read(flag) is not None:
            reply[flag] = True
    return reply


def pairs(text):
    return [[n, v] for n, v in urllib.parse.parse_qsl(text, keep_blank_values=True)]


def header_parameters(value):
    """"form-data; name="a"; filename="b"" as ("form-data", {"name": "a", ...})."""
    pieces = value.split(";")
    fields = {}
    for piece in pieces[1:]:
        name, _, text = piece.strip().partition("=")
        if len(text) >= 2 and text[0] == text[-1] == '"':
            text = text[1:-1]
        fields[name.strip().lower()] = text
    return pieces[0].strip().lower(), fields


def multipart(body, boundary):
    """The parts of a multipart body; takes one that ends with a boundary and
    no closing delimiter, as the client writes it."""
    parts = []
    delimiter = b"\r\n--" + boundary.encode()
    for piece in (b"\r\n" + body).split(delimiter)[1:]:
        if piece.startswith(b"--"):
            break
        line_end = piece.find(b"\r\n")
        if line_end < 0 or not piece[line_end + 2:].strip():
            continue  # the last boundary, with no part after it
        head, _, data = piece[line_end + 2:].partition(b"\r\n\r\n")
        fields = {}
        for line in head.decode("utf-8", "replace").split("\r\n"):
            name, _, value = line.partition(":")
            fields[name.strip().lower()] = value.strip()
        _, disposition = header_parameters(fields.get("content-disposition", ""))
        part = {"name": disposition.get("name", ""), "type": fields.get("content-type", ""), "data": data}
        if "filename" in disposition:
            part["filename"] = disposition["filename"]
        parts.append(part)
    return parts


def storable(value):
    """`value` with the characters a property list cannot carry (C0 controls
    but tab, line feed and carriage return) as U+FFFD, so that a request
    holding one is logged all the same."""
    if isinstance(value, str):
        return UNSTORABLE.sub("\ufffd", value)
    if isinstance(value, list):
        return [storable(item) for item in value]
    if isinstance(value, dict):
        return {storable(name): storable(item) for name, item in value.items()}
    return value


def last_record_number():
    """The highest number of the records already in the folder: a fake
    started again on it goes on from there."""
    numbers = [int(name[:-len(".plist")]) for name in os.listdir(REQUESTS)
               if re.fullmatch(r"\d+\.plist", name)]
    return max(numbers, default=0)


def write_record(record):
    record = storable(record)
    with LOCK:
        SEQUENCE[0] += 1
        number = SEQUENCE[0]
    # A temporary name of its own, so that another process writing into the
    # folder never writes into this one's file.
    descriptor, temporary = tempfile.mkstemp(dir=REQUESTS, prefix=".", suffix=".plist")
    with os.fdopen(descriptor, "wb") as f:
        plistlib.dump(record, f)
    # Linked in only under a number no record has: a record is never
    # overwritten, not even by another process writing into the folder.
    while True:
        try:
            os.link(temporary, os.path.join(REQUESTS, "%06d.plist" % number))
            break
        except FileExistsError:
            with LOCK:
                SEQUENCE[0] = max(SEQUENCE[0], number) + 1
                number = SEQUENCE[0]
    os.unlink(temporary)


# --- Graph and REST ---------------------------------------------------------
#
# The calls of the client's requests, answered as the service does: JSON as
# text/javascript, errors as {"error": {"message", "type", "code"}} with 400.
# The token is the "access_token" of the query, the form or a multipart
# field. FOLDER/graph/tables.plist (written by the test, read at each call)
# holds {"users": {token: {"id", "name", "permissions": [...]}},
# "revoked": {token: code}, "extended": {token: {...}}}: a token it does not
# name is the default user's, a revoked one answers its code (190 or 2500),
# and "extended" is what auth.extendSSOAccessToken answers for a token (by
# default a new token, "<token>-extended", for 60 days). No token at all is
# code 2500.
#   graph  GET  /me, /me/friends, /me/permissions
#          POST /me/photos (the "picture" PNG is decoded; its size answered),
#               /me/feed, /<app>/activities (answers true)
#          GET  /<app> ("supports_attribution" true)
#          POST /  a batch: each entry of the "batch" field dispatched to the
#               calls above (its attached files from the body's parts)
#   rest   GET  /method/auth.extendSSOAccessToken
DEFAULT_USER = {"id": "100001", "name": "Test User", "permissions": ["installed", "basic_info"]}
# The friends "me/friends" lists for every valid token (FacebookFakeService::kFriendNames).
FRIENDS = [{"id": "200001", "name": "Alex Brook", "username": "alex", "first_name": "Alex", "last_name": "Brook"},
           {"id": "200002", "name": "bo al-Amin", "username": "bo", "first_name": "bo", "last_name": "al-Amin"},
           {"id": "200003", "name": "Cy Dale", "username": "cy", "first_name": "Cy", "last_name": "Dale"}]
JSON_TYPE = "text/javascript; charset=UTF-8"


def graph_tables():
    try:
        with open(os.path.join(FOLDER, "graph", "tables.plist"), "rb") as f:
            return plistlib.load(f)
    except (FileNotFoundError, plistlib.InvalidFileException):
        return {}


def json_reply(value, status=200):
    return {"status": status, "content_type": JSON_TYPE, "body": json.dumps(value).encode()}


def graph_error(code, message, status=400):
    return json_reply({"error": {"message": message, "type": "OAuthException", "code": code}}, status)


def png_size(data):
    """The size of a PNG whose pixels decode, else None."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    at, idat, width, height, colour, depth = 8, b"", 0, 0, 0, 0
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunk = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", chunk[:10])
        elif kind == b"IDAT":
            idat += chunk
        at += 12 + length
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour)
    if not width or not height or channels is None:
        return None
    try:
        pixels = zlib.decompress(idat)
    except zlib.error:
        return None
    row = (width * channels * depth + 7) // 8 + 1
    return (width, height) if len(pixels) == row * height else None


def graph_call(host, method, path, params, files):
    """The reply of one Graph or REST call, or None when it is none of them."""
    tables = graph_tables()
    token = params.get("access_token")

    def user():
        if token is None:
            return None, graph_error(2500, "An active access token must be used to query information about the "
                                           "current user.")
        revoked = tables.get("revoked", {}).get(token)
        if revoked is not None:
            return None, graph_error(revoked, "Error validating access token: the session has been invalidated.")
        return tables.get("users", {}).get(token, DEFAULT_USER), None

    app = tables.get("app_id", "350685531728")
    if host == "api.fb.test" and path == "/method/auth.extendSSOAccessToken":
        who, failure = user()
        if failure:
            return failure
        default = {"access_token": token + "-extended", "expires_at": int(time.time()) + 60 * 86400}
        return json_reply(tables.get("extended", {}).get(token, default))
    if host != "graph.fb.test":
        return None
    if path == "/me" and method == "GET":
        who, failure = user()
        return failure or json_reply({"id": who["id"], "name": who["name"]})
    if path == "/me/friends" and method == "GET":
        who, failure = user()
        return failure or json_reply({"data": SAMPLE.friends if SAMPLE else FRIENDS})
    if path == "/me/permissions" and method == "GET":
        who, failure = user()
        return failure or json_reply({"data": [{name: 1 for name in who.get("permissions", [])}]})
    if path == "/me/photos" and method == "POST":
        who, failure = user()
        if failure:
            return failure
        size = png_size(files.get("picture", b""))
        if size is None:
            return graph_error(324, "Requires upload file")
        return json_reply({"id": "300001", "post_id": who["id"] + "_300001", "width": size[0], "height": size[1],
                           "caption": params.get("caption", "")})
    if path == "/me/feed" and method == "POST":
        who, failure = user()
        return failure or json_reply({"id": who["id"] + "_400001", "message": params.get("message", "")})
    if path == "/" + app and method == "GET":
        return json_reply({"id": app, "supports_attribution": True})
    if path == "/%s/activities" % app and method == "POST":
        return {"status": 200, "content_type": JSON_TYPE, "body": b"true"}
    return None


def call_fields(query, content_type, parameters, body):
    """The parameters ({name: last value}) and files ({name: bytes}) of a call."""
    params = dict(pairs(query))
    files = {}
    if content_type == "application/x-www-form-urlencoded":
        params.update(pairs(body.decode("utf-8", "replace")))
    elif content_type.startswith("multipart/") and parameters.get("boundary"):
        for part in multipart(body, parameters["boundary"]):
            if "filename" in part:
                files[part["name"]] = part["data"]
            else:
                params[part["name"]] = part["data"].decode("utf-8", "replace")
    return params, files


def batch_call(params, files):
    try:
        entries = json.loads(params.get("batch", ""))
    except ValueError:
        return graph_error(100, "The batch parameter must be a JSON array")
    if not isinstance(entries, list):
        return graph_error(100, "The batch parameter must be a JSON array")
    results = []
    for entry in entries:
        relative = urllib.parse.urlsplit("/" + str(entry.get("relative_url", "")).lstrip("/"))
        host = "api.fb.test" if relative.path.startswith("/method/") else "graph.fb.test"
        entry_params = dict(pairs(relative.query))
        entry_params.update(pairs(entry.get("body", "")))
        entry_files = {}
        for name in filter(None, str(entry.get("attached_files", "")).split(",")):
            if name in files:
                entry_files[name] = files[name]
        if len(entry_files) == 1:  # one attachment stands for the call's picture
            entry_files["picture"] = next(iter(entry_files.values()))
        reply = graph_call(host, str(entry.get("method", "GET")).upper(), relative.path, entry_params, entry_files)
        if reply is None:
            reply = graph_error(803, "Unknown path components: " + relative.path, 404)
        results.append({"code": reply["status"], "headers": [{"name": "Content-Type", "value": JSON_TYPE}],
                        "body": reply["body"].decode("utf-8", "replace")})
    return json_reply(results)


def graph_route(method, host, url, headers, body):
    """The route's own reply for the Graph and REST hosts, or None."""
    if host not in ("graph.fb.test", "api.fb.test"):
        return None
    content_type, parameters = header_parameters(headers.get("Content-Type", ""))
    params, files = call_fields(url.query, content_type, parameters, body)
    if host == "graph.fb.test" and url.path == "/" and method == "POST":
        return batch_call(params, files)
    return graph_call(host, method, url.path, params, files)


# ---- Friend pictures and albums: what the photo picker's lists fetch.
#   graph.fb.test  /<user id>/picture?type=square   302 to a 50 x 50 PNG of the user's
#                                                   colour; FRIENDS' last: 404 HTML
#                  /<user id>/albums                 ALBUM_LIST (any user but
#                                                   FAILING_ALBUMS_USER: 500)
#                  /<album id>/picture?type=album&access_token=T
#                                                   400 (code 190) without T or
#                                                   for a revoked T; else 302 to
#                                                   the album's cover
#   img.cdn-a.test /covers/<album id>.png           the cover (see COVERS)
PICTURE_COLOURS = {"100001": "336699", "200001": "993366", "200002": "669933"}
MISSING_PICTURE_USER = "200003"
FAILING_ALBUMS_USER = "200009"
ALBUM_LIST = [{"id": "6101", "name": "Wide cover"}, {"id": "6102", "name": "Tall cover"},
              {"id": "6103", "name": "Square cover"}, {"id": "5101", "name": "Photos"}]
# A cover's stripes across its longer side, red, green, blue: 50, 100 and 50
# pixels, so an aspect-fill centred crop of a wide or tall one is all green.
COVERS = {"6101": (200, 100), "6102": (100, 200), "6103": (120, 120), "5101": (120, 120)}
GRAPH_ID = re.compile(r"^/([A-Za-z0-9_-]+)/(picture|albums)$")


def striped_cover(width, height):
    stripes = (b"\xff\x00\x00", b"\x00\xff\x00", b"\x00\x00\xff")

    def colour(at, length):
        return stripes[0] if at < length // 4 else stripes[1] if at < length * 3 // 4 else stripes[2]
    if width >= height:
        row = b"\x00" + b"".join(colour(x, width) for x in range(width))
        return encode_png(width, height, [row] * height)
    return encode_png(width, height, [b"\x00" + colour(y, height) * width for y in range(height)])


def picker_route(host, url):
    """The reply of a picture, albums or cover route, or None."""
    if host == "img.cdn-a.test" and url.path.startswith("/covers/") and url.path.endswith(".png"):
        size = COVERS.get(url.path[len("/covers/"):-len(".png")])
        return {"content_type": "image/png", "body": striped_cover(*size)} if size else None
    match = GRAPH_ID.match(url.path) if host == "graph.fb.test" else None
    if not match:
        return None
    object_id, kind = match.groups()
    query = dict(pairs(url.query))
    if kind == "albums":
        if object_id == FAILING_ALBUMS_USER:
            return graph_error(2, "An unexpected error has occurred. Please retry your request later.", 500)
        if not SAMPLE:
            return json_reply({"data": ALBUM_LIST})
        if object_id == "me":  # the token's user
            object_id = graph_tables().get("users", {}).get(query.get("access_token"), DEFAULT_USER)["id"]
        return json_reply({"data": SAMPLE.albums_of(object_id)})
    if query.get("type") == "album":
        token = query.get("access_token")
        if not token or token in graph_tables().get("revoked", {}):
            return graph_error(190, "Error validating access token.")
        if SAMPLE and SAMPLE.cover(object_id):
            return {"redirect": SAMPLE.cover(object_id)}
        if object_id not in COVERS:
            return None
        return {"redirect": origin("img.cdn-a.test") + "/covers/%s.png" % object_id}
    if query.get("type") == "square":
        if SAMPLE and SAMPLE.picture(object_id):
            return {"redirect": SAMPLE.picture(object_id)}
        if object_id == MISSING_PICTURE_USER:
            return {"status": 404, "content_type": "text/html", "body": NOT_FOUND}
        colour = PICTURE_COLOURS.get(object_id, "808080")
        return {"redirect": origin("img.cdn-a.test") + "/png/50x50/%s.png" % colour}
    return None


class Handler(RequestLines, http.server.BaseHTTPRequestHandler):
    routed_name = None  # the name every request is routed as (NAME=PORT), else the Host field's

    def setup(self):
        # The handshake runs on the connection's own thread.
        self.request = context.wrap_socket(self.request, server_side=True)
        super().setup()

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.serve()

    do_POST = do_PUT = do_DELETE = do_HEAD = do_GET

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0], 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        return self.rfile.read(int(self.headers.get("Content-Length", "0") or "0"))

    def serve(self):
        url = urllib.parse.urlsplit(self.path)
        authority = self.headers.get("Host", "")
        host = self.routed_name or urllib.parse.urlsplit("//" + authority).hostname or ""
        key = host + url.path
        body = self.read_body()
        folder = route_folder(key)
        script = scripted(folder)
        own = browser_sign_in(url.path, url.query) or built_in(host, url.path) \
            or picker_route(host, url) or graph_route(self.command, host, url, self.headers, body)
        if own is None:
            own = login_route(host, url.path, pairs(url.query))
        if own is None:  # a route only its script makes: from an empty 200, else none
            own = {} if script else {"status": 404, "content_type": "text/html", "body": NOT_FOUND}
        reply = {**own, **script}
        if "redirect" in reply and "status" not in script:
            reply["status"] = 302
        reply.setdefault("status", 200)
        with LOCK:
            HITS[key] = HITS.get(key, 0) + 1
            hit = HITS[key]
        self.log_request_record(url, host, authority, key, hit, body, 0 if reply.get("drop") else reply["status"])
        if reply.get("delay"):
            time.sleep(reply["delay"])
        if reply.get("hold") and not self.wait_for_release(folder, key):
            return
        if reply.get("drop"):
            self.close_connection = True
            return
        self.answer(reply)

    def log_request_record(self, url, host, authority, key, hit, body, status):
        headers = {}
        for name, value in self.headers.items():
            name = name.lower()
            headers[name] = headers[name] + ", " + value if name in headers else value
        cookies = {}
        for piece in headers.get("cookie", "").split(";"):
            name, equals, value = piece.strip().partition("=")
            if equals:
                cookies[name] = value
        content_type, parameters = header_parameters(headers.get("content-type", ""))
        record = {"method": self.command, "host": host, "authority": authority, "path": url.path,
                  "query": pairs(url.query), "headers": headers, "cookies": cookies, "body": body,
                  "form": pairs(body.decode("utf-8", "replace"))
                  if content_type == "application/x-www-form-urlencoded" else [],
                  "parts": multipart(body, parameters["boundary"])
                  if content_type.startswith("multipart/") and parameters.get("boundary") else [],
                  "route": key, "hit": hit, "status": status}
        write_record(record)

    def wait_for_release(self, folder, key):
        def note(change):
            with LOCK:
                WAITING[key] = WAITING.get(key, 0) + change
                with open(os.path.join(folder, ".held"), "w") as f:
                    f.write(str(WAITING[key]))
                os.replace(os.path.join(folder, ".held"), os.path.join(folder, "held"))
        note(1)
        try:
            deadline = time.time() + HOLD_LIMIT
            while not os.path.exists(os.path.join(folder, "release")) and time.time() < deadline:
                if self.client_left(0.02):
                    self.close_connection = True
                    return False
        finally:
            note(-1)
        return True

    def client_left(self, timeout):
        """Whether the client closed the connection (it sends nothing more
        after its request), waiting up to `timeout` for a sign of it."""
        if not select.select([self.connection], [], [], timeout)[0]:
            return False
        try:
            return self.connection.recv(1) == b""
        except (OSError, ssl.SSLError):
            return True

    def answer(self, reply):
        body = reply.get("body", b"")
        self.send_response(reply["status"])
        if "content_type" in reply:
            self.send_header("Content-Type", reply["content_type"])
        if "redirect" in reply:
            self.send_header("Location", reply["redirect"])
        for name, value in reply.get("headers", []):
            self.send_header(name, value)
        if reply.get("endless"):
            self.send_header("Connection", "close")
            self.end_headers()
            block = b"endless " * 8192
            while True:
                self.wfile.write(block)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command == "HEAD":
            return
        sent = min(reply.get("cut", len(body)), reply.get("reset", len(body)))
        self.wfile.write(body[:sent])
        if "reset" in reply:
            self.request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.request.close()
        self.close_connection = True


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that leaves mid-handshake, or refuses the leaf, is no error


os.makedirs(REQUESTS, exist_ok=True)
SEQUENCE[0] = last_record_number()
threading.Thread(target=make_photo_files, daemon=True).start()
os.makedirs(route_folder("img.cdn-a.test/held.png"), exist_ok=True)
open(os.path.join(route_folder("img.cdn-a.test/held.png"), "hold"), "w").close()
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(CERT, KEY)
server = listen(Server, PORT, Handler)
for routed, port in NAME_PORTS.items():
    named = listen(Server, port, type("NamedHandler", (Handler,), {"routed_name": routed}))
    threading.Thread(target=named.serve_forever, daemon=True).start()
open(os.path.join(FOLDER, "ready"), "w").close()
server.serve_forever()
