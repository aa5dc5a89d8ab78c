"""Starts the loopback fakes of the editor's web services for a person to
try them, and stops them (run through scripts/services):

  loopback_services.py FOLDER           start them, or reuse those running
  loopback_services.py --stop FOLDER    stop them

Starting mints the test certificates, starts the Facebook, Twitter, Flickr,
Tumblr, postcard and promotion fakes on free ports of 127.0.0.1, each in a
process group of its own, and writes into FOLDER everything the editor
needs when KESTROVA_HOME=FOLDER: Preferences/settings.conf naming the fakes,
Preferences/device-uid (the postcard fake's device), three photos in
Pictures/ (when it holds none) and the fakes' sample data (a Facebook album
of photographs, promotion notifications with pictures). It prints the line
that starts the editor, then waits: Ctrl+C (or SIGTERM) stops every fake of
the folder, and so does --stop from another terminal, after which it ends.

A second start in the same folder reuses the fakes still running (and the
certificates while they stay valid), starts those that are not, and
rewrites the settings for them. Everything but the files the editor reads
lives in FOLDER/Services: the certificates, each fake's folder and log, and
run/<name>.json, the process id and ports of each fake. Stopping signals
each recorded process group, and only after checking that its process is
still that fake (the same command line in the same folder).
"""
import datetime
import fcntl
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
PYTHON = "/usr/bin/python3"
EDITOR = os.path.join(REPOSITORY, "build", "release", "app", "kestrova")
PHOTOGRAPHS = "/usr/share/backgrounds/mate"
START_LIMIT = 30  # seconds a fake may take to listen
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

# Photographs of Debian's mate-backgrounds: the photo album's, the Facebook
# album's, and the promotion notifications' pictures.
ALBUM_PHOTOS = ["nature/GreenMeadow.jpg", "nature/FreshFlower.jpg", "nature/Aqua.jpg"]
FACEBOOK_PHOTOS = ["nature/Garden.jpg", "nature/LadyBird.jpg", "nature/YellowFlower.jpg", "nature/Wood.jpg"]
NOTIFICATIONS = [
    ("TwoWings.jpg", "Spring colours", "Twelve new effects for the season's light."),
    ("Storm.jpg", "Drama in the sky", "Bring out the clouds with the new contrast brushes."),
    ("RainDrops.jpg", "Make a splash", "Share your best edit and see it on our page."),
]
NOTIFICATIONS_PATH = "/ws/sdk/generic/v1/notifications.php"


class Failure(Exception):
    pass


# ---- files


def write_atomically(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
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

    def fake_folder(self, name):
        return os.path.join(self.services, name)

    def record_path(self, name):
        return os.path.join(self.run, name + ".json")


def locked(layout):
    """The folder's lock, held until the returned file is closed: two starts
    (or a start and a stop) never work on one folder at once."""
    os.makedirs(layout.services, exist_ok=True)
    lock = open(os.path.join(layout.services, ".lock"), "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    return lock


# ---- processes and ports


def free_ports(count):
    """`count` different ports of 127.0.0.1 that were free a moment ago: all
    held bound until the last is picked."""
    sockets = []
    try:
        for _ in range(count):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.bind(("127.0.0.1", 0))
            sockets.append(s)
        return [s.getsockname()[1] for s in sockets]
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
    SIGKILL to whatever else is left in the group."""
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
                return
            time.sleep(0.05)
    raise Failure("the %s fake (process group %d) does not end" % (record["name"], pid))


def spawn(argv, log_path):
    with open(log_path, "ab") as log:
        process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True,
                                   close_fds=True)
    return process


def wait_until_ready(process, record, ready_file, log_path):
    deadline = time.monotonic() + START_LIMIT
    while time.monotonic() < deadline:
        if process.poll() is not None:
            break
        if (ready_file is None or os.path.exists(ready_file)) and all(accepts(p) for p in record["ports"]):
            return
        time.sleep(0.05)
    tail = (read_text(log_path) or "").strip().splitlines()[-15:]
    stop_group(record)
    raise Failure("the %s fake did not start; the end of %s:\n%s" % (record["name"], log_path, "\n".join(tail)))


# ---- the fakes


class Fake:
    """One fake: how many ports it takes (None: it picks its own and writes
    it to its folder's "port"), its command line for its ports, and its
    lines of the settings file."""
    ports = 1
    ready_file = None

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

    @property
    def ready_file(self):
        return os.path.join(self.folder, "ready")

    @property
    def album(self):
        return os.path.join(self.folder, "album")

    def prepare(self):
        for photo in FACEBOOK_PHOTOS:
            copy_photo(photo, self.album)

    def argv(self, ports):
        named = ["%s=%d" % pair for pair in zip(self.NAMES, ports[1:])]
        return [PYTHON, self.script, str(ports[0]), self.folder] + self.certificate("facebook") + \
            [os.path.join(HERE, "facebook_photo.jpg"), "{}"] + named + ["--album=" + self.album]

    def settings(self, ports):
        web, graph, rest, _ = ports
        return [("facebook_app_id", FACEBOOK_APP_ID), ("facebook_graph_host", "127.0.0.1:%d" % graph),
                ("facebook_rest_host", "127.0.0.1:%d" % rest), ("facebook_picture_host", "127.0.0.1:%d" % graph),
                ("facebook_web_host", "127.0.0.1:%d" % web), ("facebook_login_host", "127.0.0.1")]


class TwitterFake(Fake):
    name = "twitter"
    script = os.path.join(HERE, "fake_twitter.py")
    ports = 2  # the API over HTTPS, the image host over HTTP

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
    ports = None

    @property
    def ready_file(self):
        return os.path.join(self.folder, "port")

    def prepare(self):
        static = os.path.join(self.folder, "static")
        for picture, _, _ in NOTIFICATIONS:
            copy_photo("nature/" + picture, static)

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
        return [PYTHON, self.script, self.folder]

    def settings(self, ports):
        root = "http://127.0.0.1:%d/" % ports[0]
        return [("promotion_api_key", PROMOTION_API_KEY), ("promotion_service_url", root),
                ("promotion_image_url", root + "static/"), ("promotion_web_url", root),
                ("promotion_reachability_host", "127.0.0.1"), ("promotion_command_hosts", "127.0.0.1"),
                # The editor is online while a page answers: this one is on the machine.
                ("site_reachability_url", root + "page/200")]


FAKES = [FacebookFake, TwitterFake, FlickrFake, TumblrFake, PostcardFake, PromotionFake]


def copy_photo(photo, folder):
    source = os.path.join(PHOTOGRAPHS, photo)
    target = os.path.join(folder, os.path.basename(photo))
    if os.path.exists(target):
        return
    if not os.path.exists(source):
        raise Failure("%s is missing: install Debian's mate-backgrounds (bash scripts/deps)" % source)
    os.makedirs(folder, exist_ok=True)
    shutil.copyfile(source, target + ".tmp")
    os.replace(target + ".tmp", target)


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


def running_records(layout):
    records = []
    for fake in FAKES:
        record = read_record(layout, fake.name)
        if record and is_running(record):
            records.append(record)
    return records


def start_fake(fake):
    os.makedirs(fake.folder, exist_ok=True)
    if fake.ready_file:
        try:
            os.remove(fake.ready_file)
        except FileNotFoundError:
            pass
    ports = free_ports(fake.ports) if fake.ports else []
    argv = fake.argv(ports)
    log_path = os.path.join(fake.folder, "service.log")
    process = spawn(argv, log_path)
    record = {"name": fake.name, "pid": process.pid, "argv": argv, "ports": ports}
    try:
        wait_until_ready(process, record, fake.ready_file, log_path)
        if fake.ports is None:
            record["ports"] = [int(read_text(fake.ready_file))]
            wait_until_ready(process, record, None, log_path)
    except KeyboardInterrupt:  # not recorded yet: nothing else would stop it
        stop_group(record)
        raise
    write_atomically(fake.layout.record_path(fake.name), json.dumps(record))
    return record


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
        fakes = [kind(layout) for kind in FAKES]
        records, started = {}, {}
        try:
            for fake in fakes:
                fake.prepare()
                record = reusable(fake)
                started[fake.name] = record is None
                records[fake.name] = record or start_fake(fake)
        except Failure:
            for record in records.values():
                stop_group(record)
            raise
        promotion = next(fake for fake in fakes if isinstance(fake, PromotionFake))
        promotion.write_notifications(records[promotion.name]["ports"][0])
        for photo in ALBUM_PHOTOS if not photos_in(os.path.join(layout.folder, "Pictures")) else []:
            copy_photo(photo, os.path.join(layout.folder, "Pictures"))
        write_atomically(layout.settings, settings_text(fakes, records))
        return records, started


def photos_in(folder):
    try:
        return [n for n in os.listdir(folder) if n.lower().endswith((".jpg", ".jpeg", ".png"))]
    except FileNotFoundError:
        return []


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
        os.remove(layout.record_path(fake.name))
    if not quiet:
        print("Stopped: %s." % ", ".join(stopped) if stopped else "No service of %s was running." % layout.folder)
    return stopped


def describe(layout, records, started):
    reused = [name for name, now in started.items() if not now]
    print("The loopback services run on 127.0.0.1%s:" % (" (%s reused)" % ", ".join(reused) if reused else ""))
    for name, record in records.items():
        print("  %-9s ports %s (log: %s)" % (name, ", ".join(map(str, record["ports"])),
                                              os.path.join(layout.fake_folder(name), "service.log")))
    print("Twitter's PIN is %s; the postcard account is %s, password \"%s\"." % ((TWITTER_PIN,) + POSTCARD_ACCOUNT))
    if not os.path.exists(EDITOR):
        print("Build the editor first: bash scripts/build release kestrova")
    print("Start the editor with:\n")
    print("KESTROVA_HOME=%s %s\n" % (layout.folder, EDITOR))
    print("Ctrl+C here, or scripts/services --stop %s, stops the services." % layout.folder, flush=True)


def wait_for_the_end(records):
    """Until every fake has ended (stopped from elsewhere)."""
    while True:
        for record in records.values():
            reap(record["pid"])
        if not any(is_running(record) for record in records.values()):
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
            wait_for_the_end(records)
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


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
