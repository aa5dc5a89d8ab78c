"""Starts the loopback fakes of the editor's web services for a person to
try them, and stops them (run through scripts/services):

  loopback_services.py FOLDER           start them, or reuse those running
  loopback_services.py --stop FOLDER    stop them

Starting mints the test certificates, starts the Facebook, Twitter, Flickr,
Tumblr, postcard and promotion fakes on 127.0.0.1, each in a process group
of its own, and writes into FOLDER everything the editor needs when
KESTROVA_HOME=FOLDER: Preferences/settings.conf naming the fakes,
Preferences/device-uid (the postcard fake's device), three photos in
Pictures/ (when it holds none) and the fakes' sample data (a Facebook
world of friends and albums of photographs, promotion notifications with
pictures and the panel's own pictures). A fake counts as started once it
says it listens on each of its ports (service_output.py); one whose port
another program holds is started again on free ones, and the taken port
is named. It prints the line that starts the editor, then waits: Ctrl+C (or
SIGTERM) stops every fake of the folder, and so does --stop from another
terminal; it ends once no fake of the folder runs (a later start that
replaced its fakes keeps it waiting for those).

A second start in the same folder reuses the fakes still running (and the
certificates while they stay valid), starts those that are not on the
ports they had (Services/ports.json) while those are free, so that an
editor still running finds them where it left them, and rewrites the
settings for them; it says which it reused and which it started.
Everything but the files the editor reads lives in
FOLDER/Services: the certificates, each fake's folder with its service.log
and what it received (Services/README says which file holds what), and
run/<name>.json, the process id and ports of each fake. Stopping signals
each recorded process group, and only after checking that its process is
still that fake (the same command line in the same folder), then waits
until its ports are closed.

What the fakes keep holds what the editor sent them (the test password,
card numbers, tokens): the folders it writes are 0700 and the files 0600.
A folder it cannot write ends it with one line naming the folder and why.
A start that fails, for whatever cause, stops the fakes it started.
"""
import datetime
import errno
import fcntl
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import time

from drawn_pictures import monogram
from promotion_panel_pictures import PICTURES as PANEL_PICTURES
from service_output import LISTENING, PORT_TAKEN, TAKEN

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
PYTHON = "/usr/bin/python3"
EDITOR = os.path.join(REPOSITORY, "build", "release", "app", "kestrova")
PHOTOGRAPHS = "/usr/share/backgrounds/mate"
START_LIMIT = 30  # seconds a fake may take to listen
START_ATTEMPTS = 5  # starts of a fake on fresh ports while another program takes them
STOP_LIMIT = 5  # seconds a fake may take to end after SIGTERM, before SIGKILL
SETTINGS_HEADER = "# Written by scripts/services for its loopback services; rewritten at each start.\n"

# What each fake is started with and expects (the same as the tests' starters
# under tests/support/loopback use).
FACEBOOK_APP_ID = "350685531728"
TWITTER_CONSUMER = ("kestrovaConsumerKey21", "kestrova+consumer&secret/41")
TWITTER_IMAGE_HOST_KEY = "0123456789abcdef0123456789abcdef"
TWITTER_PIN = "7731049"
FLICKR_KEY, FLICKR_SECRET = "9a0554259914a86fb9e7eb014e4e5d52", "000005fab4534d05"
FLICKR_CALLBACK = "kestrova-flickr://auth?frob=good"
TUMBLR_CONSUMER = ("kestrovaTumblrConsumerKey", "kestrova+tumblr&secret/50")
POSTCARD_DEVICE = "5f2b3a9c0d1e4f6a7b8c9d0e1f2a3b4c5d6e7f80"
POSTCARD_HELLO_KEY = "5aB0cD1eF2gH3iJ4kL5mN6oP7qR8sT9uV0wX1yZ2aB3cD4eF5g"
POSTCARD_APPLICATION_KEY = "K3STROVA0APPLICATION0KEY0FOR0THE0TESTS0"
POSTCARD_ACCOUNT = ("known@example.com", "correct horse battery")
PROMOTION_API_KEY = "0123456789ABCDEF0123456789ABCDEF"

POSTCARD_CARD_ACCOUNT = "card@example.com"  # the same password, no credits: it pays by card

# Photographs of Debian's mate-backgrounds: the photo album's, the Facebook
# world's, and the promotion notifications' pictures.
ALBUM_PHOTOS = ["nature/GreenMeadow.jpg", "nature/FreshFlower.jpg", "nature/Aqua.jpg"]
# The Facebook user (id 100001, "Test User"), friends with the initials and
# colour of their pictures, and albums, the user's own "Photos of Kestrova"
# first; fake_facebook.py's --sample.
FACEBOOK_USER = "100001"
FACEBOOK_FRIENDS = [("200001", "Alex Brook"), ("200002", "Noor Haddad"), ("200003", "Cy Dale")]
FACEBOOK_PICTURES = {FACEBOOK_USER: ("TU", (0.23, 0.35, 0.6)), "200001": ("AB", (0.8, 0.4, 0.15)),
                     "200002": ("NH", (0.2, 0.5, 0.7)), "200003": ("CD", (0.35, 0.55, 0.25))}
FACEBOOK_ALBUMS = [
    (FACEBOOK_USER, "Photos of Kestrova",
     ["nature/Garden.jpg", "nature/LadyBird.jpg", "nature/YellowFlower.jpg", "nature/Wood.jpg"]),
    (FACEBOOK_USER, "Walks", ["nature/Dune.jpg", "nature/Blinds.jpg"]),
    ("200001", "Summer", ["nature/Aqua.jpg", "nature/Dune.jpg", "nature/TwoWings.jpg"]),
    ("200002", "Garden", ["nature/FreshFlower.jpg", "nature/GreenMeadow.jpg", "nature/YellowFlower.jpg"]),
    ("200003", "Weather", ["nature/Storm.jpg", "nature/RainDrops.jpg", "nature/Blinds.jpg"]),
]
NOTIFICATIONS = [
    ("TwoWings.jpg", "Spring colours", "Twelve new effects for the season's light."),
    ("Storm.jpg", "Drama in the sky", "Bring out the clouds with the new contrast brushes."),
    ("RainDrops.jpg", "Make a splash", "Share your best edit and see it on our page."),
]
NOTIFICATIONS_PATH = "/ws/sdk/generic/v1/notifications.php"


class Failure(Exception):
    pass


# ---- files


def private_folder(path):
    """The folder, made when missing, readable by its owner alone."""
    if os.path.lexists(path) and not os.path.isdir(path):
        raise NotADirectoryError(errno.ENOTDIR, os.strerror(errno.ENOTDIR), path)
    os.makedirs(path, mode=0o700, exist_ok=True)
    os.chmod(path, 0o700)


def make_private(folder):
    """Every folder under `folder` 0700 and every file 0600: what an earlier
    start left readable by others (links are left as they are)."""
    for root, folders, files in os.walk(folder):
        for name, mode in [(n, 0o700) for n in folders] + [(n, 0o600) for n in files]:
            path = os.path.join(root, name)
            if not os.path.islink(path):
                os.chmod(path, mode)


def write_atomically(path, data):
    private_folder(os.path.dirname(path))
    temporary = "%s.tmp-%d" % (path, os.getpid())
    with open(temporary, "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)
        f.flush()
        os.fsync(f.fileno())
    os.replace(temporary, path)


def read_text(path):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return None


class Layout:
    def __init__(self, folder):
        self.folder = os.path.abspath(folder)
        self.services = os.path.join(self.folder, "Services")
        self.run = os.path.join(self.services, "run")
        self.certificates = os.path.join(self.services, "certificates")
        self.preferences = os.path.join(self.folder, "Preferences")
        self.settings = os.path.join(self.preferences, "settings.conf")
        self.ports = os.path.join(self.services, "ports.json")
        self.readme = os.path.join(self.services, "README")

    def fake_folder(self, name):
        return os.path.join(self.services, name)

    def record_path(self, name):
        return os.path.join(self.run, name + ".json")


def locked(layout):
    """The folder's lock, held until the returned file is closed: two starts
    (or a start and a stop) never work on one folder at once."""
    private_folder(layout.folder)
    private_folder(layout.services)
    lock = open(os.path.join(layout.services, ".lock"), "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    return lock


# ---- processes and ports


def free_ports(count, avoid=()):
    """`count` different ports of 127.0.0.1 that were free a moment ago, none
    of `avoid`: all held bound until the last is picked."""
    sockets, ports = [], []
    try:
        while len(ports) < count:
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            sockets.append(s)
            s.bind(("127.0.0.1", 0))
            if s.getsockname()[1] not in avoid:
                ports.append(s.getsockname()[1])
        return ports
    finally:
        for s in sockets:
            s.close()


def accepts(port):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.settimeout(1)
        return s.connect_ex(("127.0.0.1", port)) == 0


def command_line(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return [part.decode(errors="replace") for part in f.read().split(b"\0") if part]
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        return None


def is_running(record):
    """Whether the recorded process still runs as the fake it was started as
    (a process id is reused once its process ended), leading its group."""
    pid = record["pid"]
    if command_line(pid) != record["argv"]:
        return False
    try:
        return os.getpgid(pid) == pid
    except ProcessLookupError:
        return False


def reap(pid):
    """Collects the fake's exit when this process started it (and it ended)."""
    try:
        os.waitpid(pid, os.WNOHANG)
    except ChildProcessError:
        pass


def stop_group(record):
    """SIGTERM to the fake's process group, SIGKILL when it lingers; then
    SIGKILL to whatever else is left in the group, and the wait until its
    ports are closed."""
    pid = record["pid"]
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(pid, sig)
        except ProcessLookupError:
            return
        deadline = time.monotonic() + STOP_LIMIT
        while time.monotonic() < deadline:
            reap(pid)
            if not is_running(record):
                try:
                    os.killpg(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                reap(pid)
                wait_until_closed(record["ports"])
                return
            time.sleep(0.05)
    raise Failure("the %s fake (process group %d) does not end" % (record["name"], pid))


def wait_until_closed(ports):
    """Until none of a stopped fake's ports listens. Its command line reads
    empty once its main thread has ended, while its other threads may still
    hold the sockets (on a busy machine, for a while): a start right after
    would find the ports taken and move the fake. A port that another
    program takes meanwhile is left to that start, which names it."""
    deadline = time.monotonic() + STOP_LIMIT
    while any(accepts(port) for port in ports) and time.monotonic() < deadline:
        time.sleep(0.05)


def spawn(argv, log_path):
    with open(log_path, "ab") as log:
        process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True,
                                   close_fds=True)
    return process


def said_since(log_path, offset):
    """What the fake wrote to its log from `offset` on."""
    try:
        with open(log_path, "rb") as log:
            log.seek(offset)
            return log.read().decode("utf-8", "replace")
    except FileNotFoundError:
        return ""


def wait_until_listening(process, record, log_path, offset):
    """Until the fake says it listens on every port of its record (None), or
    ends saying a port of it is taken (that port). Anything else stops it
    and fails: it ended, or took too long."""
    deadline = time.monotonic() + START_LIMIT
    while True:
        ended = process.poll() is not None
        said = said_since(log_path, offset)
        heard = {int(port) for port in re.findall("^" + re.escape(LISTENING) + r"(\d+)$", said, re.M)}
        if not ended and heard >= set(record["ports"]):
            return None
        taken = re.search("^" + re.escape(TAKEN) + r"(\d+): ", said, re.M)
        if ended and process.returncode == PORT_TAKEN and taken:
            return int(taken.group(1))
        if ended or time.monotonic() > deadline:
            break
        time.sleep(0.05)
    stop_group(record)
    tail = said.strip().splitlines()[-15:]
    why = "ended" if ended else "did not listen within %d s" % START_LIMIT
    raise Failure("the %s fake %s; the end of %s:\n%s" % (record["name"], why, log_path, "\n".join(tail)))


# ---- the fakes


class Fake:
    """One fake: how many ports it takes, its command line for its ports,
    its lines of the settings file, and the files it keeps of what it
    received (for Services/README)."""
    ports = 1
    received = []

    def __init__(self, layout):
        self.layout = layout
        self.folder = layout.fake_folder(self.name)

    def certificate(self, stem):
        return [os.path.join(self.layout.certificates, stem + ".pem"),
                os.path.join(self.layout.certificates, stem + ".key")]

    def prepare(self):
        """Files the fake reads, written before it starts (and again when it is reused)."""


class FacebookFake(Fake):
    name = "facebook"
    script = os.path.join(HERE, "fake_facebook.py")
    ports = 4  # the web host, and one port for each name the editor reaches it by
    NAMES = ("graph.fb.test", "api.fb.test", "img.cdn-a.test")
    received = [("requests/<number>.plist", "each request as it came: method, host, path, query, headers, "
                                            "cookies, form fields, multipart parts and body")]

    @property
    def sample(self):
        return os.path.join(self.folder, "sample.json")

    def prepare(self):
        for photo in sorted({photo for _, _, names in FACEBOOK_ALBUMS for photo in names}):
            photograph(photo)
        pictures = {}
        for user, (initials, colour) in FACEBOOK_PICTURES.items():
            pictures[user] = os.path.join(self.folder, "pictures", user + ".png")
            if not os.path.exists(pictures[user]):
                write_atomically(pictures[user], monogram(initials, colour))
        world = {"folder": PHOTOGRAPHS,
                 "friends": [{"id": user, "name": name} for user, name in FACEBOOK_FRIENDS],
                 "pictures": pictures,
                 "albums": [{"owner": owner, "name": name, "photos": photos} for owner, name, photos in FACEBOOK_ALBUMS]}
        write_atomically(self.sample, json.dumps(world, indent=1))

    def argv(self, ports):
        named = ["%s=%d" % pair for pair in zip(self.NAMES, ports[1:])]
        return [PYTHON, self.script, str(ports[0]), self.folder] + self.certificate("facebook") + \
            [os.path.join(HERE, "facebook_photo.jpg"), "{}"] + named + ["--sample=" + self.sample]

    def settings(self, ports):
        web, graph, rest, _ = ports
        return [("facebook_app_id", FACEBOOK_APP_ID), ("facebook_graph_host", "127.0.0.1:%d" % graph),
                ("facebook_rest_host", "127.0.0.1:%d" % rest), ("facebook_picture_host", "127.0.0.1:%d" % graph),
                ("facebook_web_host", "127.0.0.1:%d" % web), ("facebook_login_host", "127.0.0.1")]


class TwitterFake(Fake):
    name = "twitter"
    script = os.path.join(HERE, "fake_twitter.py")
    ports = 2  # the API over HTTPS, the image host over HTTP
    received = [("requests.log", "a line per request: method, path, query, status, the OAuth header's fields, "
                                 "the form body"),
                ("upload.body, upload.headers", "the last photo upload's body and headers")]

    def argv(self, ports):
        return [PYTHON, self.script, str(ports[0]), self.folder] + self.certificate("localhost") + \
            list(TWITTER_CONSUMER) + [str(ports[1]), TWITTER_IMAGE_HOST_KEY]

    def settings(self, ports):
        api, image = ("127.0.0.1:%d" % port for port in ports)
        return [("twitter_signin_host", api), ("twitter_api_host", api), ("twitter_web_host", api),
                ("twitter_consumer_key", TWITTER_CONSUMER[0]), ("twitter_consumer_secret", TWITTER_CONSUMER[1]),
                ("twitter_image_host", image), ("twitter_image_host_key", TWITTER_IMAGE_HOST_KEY)]


class FlickrFake(Fake):
    name = "flickr"
    script = os.path.join(REPOSITORY, "tests", "fixtures", "webclient", "fake_flickr.py")
    received = [("auth.log", "the query of each sign-in page asked for"),
                ("upload.body, upload.fields", "the last upload's body, its type and length")]

    def prepare(self):
        # Where its sign-in page sends the browser: the editor's callback
        # with the frob the fake gives a token for.
        write_atomically(os.path.join(self.folder, "callback"), FLICKR_CALLBACK)

    def argv(self, ports):
        # The last argument is the OAuth path's request token secret, which the editor does not take.
        return [PYTHON, self.script, str(ports[0]), self.folder, self.layout.certificates, FLICKR_KEY, FLICKR_SECRET,
                "RS"]

    def settings(self, ports):
        root = "https://127.0.0.1:%d/services/" % ports[0]
        return [("flickr_rest_endpoint", root + "rest/"), ("flickr_auth_endpoint", root + "auth/"),
                ("flickr_upload_endpoint", root + "upload/"), ("flickr_api_key", FLICKR_KEY),
                ("flickr_shared_secret", FLICKR_SECRET)]


class TumblrFake(Fake):
    name = "tumblr"
    script = os.path.join(HERE, "fake_tumblr.py")
    received = [("requests.log", "a line per request: method, path, query, status, the OAuth header's fields, "
                                 "the names of the signed fields, the text fields, the files"),
                ("photo.jpg", "the last photo posted")]

    def argv(self, ports):
        return [PYTHON, self.script, str(ports[0]), self.folder] + self.certificate("localhost") + \
            list(TUMBLR_CONSUMER)

    def settings(self, ports):
        host = "127.0.0.1:%d" % ports[0]
        return [("tumblr_web_host", host), ("tumblr_api_host", host), ("tumblr_consumer_key", TUMBLR_CONSUMER[0]),
                ("tumblr_consumer_secret", TUMBLR_CONSUMER[1]), ("tumblr_blog_domain", "tumblr.com")]


class PostcardFake(Fake):
    name = "postcard"
    script = os.path.join(HERE, "fake_postcard.py")
    received = [("requests.log", "a line per request but the usage events: method, path, query, headers, body, "
                                 "form fields, multipart text and file parts (tab-separated, percent-encoded)"),
                ("events.log", "the usage events (\"/create\"), as requests.log"),
                ("photos.log", "each uploaded photo's size in pixels"),
                ("account", "the account signed in last")]

    def prepare(self):
        # The device the fake hands a first token to.
        write_atomically(os.path.join(self.layout.preferences, "device-uid"), POSTCARD_DEVICE)

    def argv(self, ports):
        return [PYTHON, self.script, str(ports[0]), self.folder] + self.certificate("localhost") + \
            [POSTCARD_DEVICE, POSTCARD_HELLO_KEY, POSTCARD_APPLICATION_KEY]

    def settings(self, ports):
        host = "127.0.0.1:%d" % ports[0]
        return [("postcard_api_host", host), ("postcard_analytics_url", "https://" + host),
                ("postcard_hello_key", POSTCARD_HELLO_KEY), ("postcard_application_key", POSTCARD_APPLICATION_KEY)]


class PromotionFake(Fake):
    name = "promotion"
    script = os.path.join(HERE, "fake_promotion.py")
    received = [("requests.log", "a line per request: method, path, headers, body, form fields (percent-encoded)"),
                ("feedback.log", "the fields of each feedback form sent")]

    def prepare(self):
        static = os.path.join(self.folder, "static")
        for picture, _, _ in NOTIFICATIONS:
            copy_photo("nature/" + picture, static)
        # The panel's own pictures: its logo, close button and icons.
        for name, draw in PANEL_PICTURES.items():
            if not os.path.exists(os.path.join(static, name)):
                write_atomically(os.path.join(static, name), draw())

    def script_answer(self, path, body, content_type):
        name = path.strip("/").replace("/", "_")
        answer = {"status": 200, "body": body, "content_type": content_type}
        write_atomically(os.path.join(self.folder, "scripts", name), json.dumps(answer))

    def write_notifications(self, port):
        """The notification list and each notification's page, which name the
        fake's port: written once it is known."""
        root = "http://127.0.0.1:%d/" % port
        today = int(time.time()) // 86400 * 86400
        notifications = []
        for number, (picture, title, text) in enumerate(NOTIFICATIONS, 1):
            page = "/news/%d.html" % number
            self.script_answer(page, "<!DOCTYPE html><html><head><meta charset='utf-8'><title>%s</title></head>"
                               "<body style='font-family:sans-serif;margin:16px'><h1>%s</h1><p>%s</p>"
                               "<img src='/static/%s' style='width:100%%'></body></html>"
                               % (title, title, text, picture), "text/html; charset=utf-8")
            notifications.append({"id": number, "type": 2, "title": title, "content": text,
                                  "icon_url": root + "static/" + picture, "url": root + page.lstrip("/"),
                                  "release_date": today - number * 86400})
        self.script_answer(NOTIFICATIONS_PATH, json.dumps({"notifications": notifications}), "application/json")
        # The panel's own words, in place of the fake's test dictionary.
        self.script_answer("/ws/generic/dictionary.php", json.dumps({"dictionary": {"CLOSE": "Close"}}),
                           "application/json")

    def argv(self, ports):
        return [PYTHON, self.script, self.folder, str(ports[0])]

    def settings(self, ports):
        root = "http://127.0.0.1:%d/" % ports[0]
        return [("promotion_api_key", PROMOTION_API_KEY), ("promotion_service_url", root),
                ("promotion_image_url", root + "static/"), ("promotion_web_url", root),
                ("promotion_reachability_host", "127.0.0.1"), ("promotion_command_hosts", "127.0.0.1"),
                # The editor is online while a page answers: this one is on the machine.
                ("site_reachability_url", root + "page/200")]


FAKES = [FacebookFake, TwitterFake, FlickrFake, TumblrFake, PostcardFake, PromotionFake]


def photograph(photo):
    """The path of one of the photographs, which must be there."""
    source = os.path.join(PHOTOGRAPHS, photo)
    if not os.path.exists(source):
        raise Failure("%s is missing: install Debian's mate-backgrounds (bash scripts/deps)" % source)
    return source


def copy_photo(photo, folder):
    target = os.path.join(folder, os.path.basename(photo))
    if os.path.exists(target):
        return
    source = photograph(photo)
    private_folder(folder)
    shutil.copyfile(source, target + ".tmp")
    os.replace(target + ".tmp", target)


def readme_text(fakes):
    lines = ["What the loopback services received, written by scripts/services at each start.",
             "These files hold what the editor sent them: the test password, card numbers, tokens;",
             "the folders are readable by their owner alone.", "",
             "Every service's folder has service.log: the ports it listens on, then one line per request",
             "(date, time, method, path, status; a request that got no answer has \"-\"), and its errors.", ""]
    for fake in fakes:
        lines.append("%s/" % fake.name)
        lines.extend("  %-28s %s" % entry for entry in fake.received)
    return "\n".join(lines) + "\n"


# ---- certificates


def certificates_valid(layout, days=2):
    """Whether the minted certificates stay valid for `days` more days."""
    try:
        from cryptography import x509
        with open(os.path.join(layout.certificates, "ca.pem"), "rb") as f:
            ca = x509.load_pem_x509_certificate(f.read())
    except (FileNotFoundError, ValueError):
        return False
    until = ca.not_valid_after.replace(tzinfo=datetime.timezone.utc)
    return until - datetime.datetime.now(datetime.timezone.utc) > datetime.timedelta(days=days)


def mint_certificates(layout):
    minted = layout.certificates + ".new"
    shutil.rmtree(minted, ignore_errors=True)
    result = subprocess.run([PYTHON, os.path.join(HERE, "mint_test_certificates.py"), minted],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise Failure("minting the certificates failed:\n" + result.stderr)
    shutil.rmtree(layout.certificates, ignore_errors=True)
    os.replace(minted, layout.certificates)


# ---- starting and stopping


def read_record(layout, name):
    text = read_text(layout.record_path(name))
    try:
        return json.loads(text) if text else None
    except ValueError:
        return None


def start_fake(fake, ports, avoid):
    """Starts the fake on `ports`; where another program holds one, says so
    and starts it again with a free one (none of `avoid`) in its place."""
    private_folder(fake.folder)
    log_path = os.path.join(fake.folder, "service.log")
    for _ in range(START_ATTEMPTS):
        argv = fake.argv(ports)
        offset = os.path.getsize(log_path) if os.path.exists(log_path) else 0
        process = spawn(argv, log_path)
        record = {"name": fake.name, "pid": process.pid, "argv": argv, "ports": ports}
        try:
            taken = wait_until_listening(process, record, log_path, offset)
            if taken is None:
                write_atomically(fake.layout.record_path(fake.name), json.dumps(record))
                return record
        except BaseException:
            # Not recorded (an interrupt, a record it could not write):
            # nothing else would stop it.
            stop_group(record)
            raise
        reap(process.pid)
        print("The %s service's port %d is taken by another program; it takes another." % (fake.name, taken),
              flush=True)
        ports = [free_ports(1, avoid | set(ports))[0] if port == taken else port for port in ports]
    raise Failure("the %s fake found no free port in %d starts; the end of %s:\n%s"
                  % (fake.name, START_ATTEMPTS, log_path, said_since(log_path, offset).strip()))


def previous_ports(layout):
    """The ports each fake had at the last start: {name: [port, ...]}."""
    try:
        ports = json.loads(read_text(layout.ports) or "{}")
    except ValueError:
        return {}
    return ports if isinstance(ports, dict) else {}


def ports_for(fake, previous, held, avoid):
    """The fake's ports of the last start, unless they are not its or a fake
    of this start holds one of them (`held`); else free ones, none of `avoid`."""
    ports = previous.get(fake.name)
    if isinstance(ports, list) and len(ports) == fake.ports and all(type(p) is int and 0 < p < 65536 for p in ports) \
            and not held & set(ports):
        return ports
    return free_ports(fake.ports, avoid)


def reusable(fake):
    """The fake's record when it runs and listens; a fake that runs without
    listening is stopped, so that the one started instead is not its twin."""
    record = read_record(fake.layout, fake.name)
    if not record or not is_running(record):
        return None
    if all(accepts(port) for port in record["ports"]):
        return record
    stop_group(record)
    return None


def settings_text(fakes, records):
    lines = [SETTINGS_HEADER, "network_ca_file = %s\n" % os.path.join(fakes[0].layout.certificates, "ca.pem")]
    for fake in fakes:
        lines.append("\n# %s\n" % fake.name)
        lines.extend("%s = %s\n" % pair for pair in fake.settings(records[fake.name]["ports"]))
    return "".join(lines)


def check_settings_file_is_ours(layout):
    existing = read_text(layout.settings)
    if existing is not None and not existing.startswith(SETTINGS_HEADER):
        raise Failure("%s was not written by scripts/services; give it a folder of its own" % layout.settings)


def start(layout):
    """Starts (or reuses) every fake; their records by name, and whether each was started now."""
    with locked(layout):
        check_settings_file_is_ours(layout)
        if not certificates_valid(layout):
            stop(layout, quiet=True)  # a fake that is running serves the old ones
            mint_certificates(layout)
        make_private(layout.services)
        fakes = [kind(layout) for kind in FAKES]
        records, started = {}, {}
        previous = previous_ports(layout)
        # Whatever ends this start early (a fake that fails, a folder it
        # cannot write, Ctrl+C), the fakes it started are stopped with it: a
        # start that failed leaves nothing of its own running. Those it reused
        # were left by another start, whose run they still belong to.
        try:
            for fake in fakes:
                fake.prepare()
                record = reusable(fake)
                started[fake.name] = record is None
                records[fake.name] = record
            # The ports the fakes of this start hold, and those the others
            # had: a fake that needs new ones takes none of them.
            held = {port for record in records.values() if record for port in record["ports"]}
            avoid = held | {port for ports in previous.values() if isinstance(ports, list) for port in ports}
            for fake in fakes:
                if not records[fake.name]:
                    records[fake.name] = start_fake(fake, ports_for(fake, previous, held, avoid), avoid)
                    held |= set(records[fake.name]["ports"])
                    avoid |= held
            write_atomically(layout.ports, json.dumps({name: record["ports"] for name, record in records.items()}))
            write_atomically(layout.readme, readme_text(fakes))
            promotion = next(fake for fake in fakes if isinstance(fake, PromotionFake))
            promotion.write_notifications(records[promotion.name]["ports"][0])
            for photo in ALBUM_PHOTOS if not photos_in(os.path.join(layout.folder, "Pictures")) else []:
                copy_photo(photo, os.path.join(layout.folder, "Pictures"))
            write_atomically(layout.settings, settings_text(fakes, records))
        except BaseException:
            for name, record in records.items():
                if record and started[name]:
                    stop_group(record)
                    remove_record(layout, name)
            raise
        return records, started


def photos_in(folder):
    try:
        return [n for n in os.listdir(folder) if n.lower().endswith((".jpg", ".jpeg", ".png"))]
    except FileNotFoundError:
        return []


def remove_record(layout, name):
    try:
        os.remove(layout.record_path(name))
    except FileNotFoundError:
        pass


def stop(layout, quiet=False):
    """Stops every recorded fake that still runs; removes the records."""
    stopped = []
    for fake in FAKES:
        record = read_record(layout, fake.name)
        if record is None:
            continue
        if is_running(record):
            stop_group(record)
            stopped.append(fake.name)
        remove_record(layout, fake.name)
    if not quiet:
        print("Stopped: %s." % ", ".join(stopped) if stopped else "No service of %s was running." % layout.folder)
    return stopped


def describe(layout, records, started):
    # A start again in the folder says which services it found running and
    # which it had to start, so that what was lost meanwhile shows.
    reused = [name for name, now in started.items() if not now]
    begun = [name for name, now in started.items() if now]
    if reused:
        print("The loopback services run on 127.0.0.1 (reused: %s; started: %s):"
              % (", ".join(reused), ", ".join(begun) or "none"))
    else:
        print("The loopback services run on 127.0.0.1:")
    for name, record in records.items():
        print("  %-9s ports %s (log: %s)" % (name, ", ".join(map(str, record["ports"])),
                                              os.path.join(layout.fake_folder(name), "service.log")))
    print("What each received, and in which file: %s" % layout.readme)
    print("Twitter's PIN is %s; the postcard account is %s, password \"%s\" (%s, with the same password, pays "
          "by card)." % ((TWITTER_PIN,) + POSTCARD_ACCOUNT + (POSTCARD_CARD_ACCOUNT,)))
    if not os.path.exists(EDITOR):
        print("Build the editor first: bash scripts/build release kestrova")
    print("Start the editor with:\n")
    print("KESTROVA_HOME=%s %s\n" % (layout.folder, EDITOR))
    print("Ctrl+C here, or scripts/services --stop %s, stops the services." % layout.folder, flush=True)


def wait_for_the_end(layout, records):
    """Until no fake of the folder runs (stopped from elsewhere). The
    folder's fakes are those its records name, not only this run's own: a
    later start may have replaced them (new certificates, a fake that no
    longer listened), and they are then still the services this run
    announced. Looked at under the folder's lock, so that a start or stop
    under way is seen whole, never half done."""
    while True:
        for record in records.values():
            reap(record["pid"])
        with locked(layout):
            current = [read_record(layout, fake.name) for fake in FAKES]
            running = any(record and is_running(record) for record in current)
        if not running:
            print("The services were stopped.")
            return
        time.sleep(0.2)


def interrupt(signum, frame):
    raise KeyboardInterrupt


def main(arguments):
    stopping = arguments[:1] == ["--stop"]
    if stopping:
        arguments = arguments[1:]
    if len(arguments) != 1 or arguments[0].startswith("-"):
        print("usage: scripts/services FOLDER | scripts/services --stop FOLDER", file=sys.stderr)
        return 2
    layout = Layout(arguments[0])
    # What it writes, and what the fakes it starts write, is the user's alone.
    os.umask(0o077)
    try:
        if stopping:
            if not os.path.isdir(layout.run):
                print("No service of %s was running." % layout.folder)
                return 0
            with locked(layout):
                stop(layout)
            return 0
        # Ctrl+C, or the terminal closing, stops what runs, at any moment.
        for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(signum, interrupt)
        try:
            records, started = start(layout)
            describe(layout, records, started)
            wait_for_the_end(layout, records)
        except KeyboardInterrupt:
            for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
                signal.signal(signum, signal.SIG_IGN)
            print()
            with locked(layout):
                stop(layout)
        return 0
    except Failure as failure:
        print("services: %s" % failure, file=sys.stderr)
        return 1
    except OSError as error:
        where = "" if error.filename in (None, layout.folder) else " (%s)" % error.filename
        print("services: cannot write %s: %s%s" % (layout.folder, error.strerror or error, where), file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
