"""What every loopback fake writes to its standard output, which is its
service.log when scripts/services starts it:

  listening on 127.0.0.1:PORT      once the fake accepts on that port (one
                                   line per port); the starter waits for it
  cannot listen on 127.0.0.1:PORT: the port is taken by another program
                                   and the fake ends with PORT_TAKEN
  <date> <time> <method> <path> <status>
                                   one line per request, once it is answered
                                   ("-" for one that got no answer: dropped,
                                   reset, or its client left first)

A request's line has no query, header or body: those carry tokens,
passwords and card numbers, and stay in the fake's own records.
"""
import datetime
import errno
import sys
import threading
import urllib.parse

PORT_TAKEN = 3  # the exit status of a fake whose port another program holds
LISTENING = "listening on 127.0.0.1:"
TAKEN = "cannot listen on 127.0.0.1:"

_lock = threading.Lock()


def say(line):
    """One whole line, flushed at once: the output is a file, read while the fake runs."""
    with _lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def listen(server_class, port, handler_class):
    """A `server_class` listening on 127.0.0.1:`port` (0: a port the system
    picks), announced; a taken port ends the fake with one line naming it."""
    try:
        server = server_class(("127.0.0.1", int(port)), handler_class)
    except OSError as error:
        if error.errno != errno.EADDRINUSE:
            raise
        say("%s%s: the port is taken by another program" % (TAKEN, port))
        sys.exit(PORT_TAKEN)
    say(LISTENING + str(server.server_address[1]))
    return server


def printable(text):
    return "".join(c if c.isprintable() and not c.isspace() else "%%%02X" % (ord(c) & 0xFF) for c in text)


class RequestLines:
    """Mixed in before http.server.BaseHTTPRequestHandler: one line per request."""

    def handle_one_request(self):
        self.command = None  # set again only when a request line arrives
        self.answered_with = None
        try:
            super().handle_one_request()
        finally:
            if self.command and self.answered_with is None:
                self.request_line("-")

    def log_request(self, code="-", size="-"):
        # Called by send_response: the status the request is answered with.
        if self.answered_with is None:
            self.answered_with = code
            self.request_line(code)

    def request_line(self, status):
        path = urllib.parse.urlsplit(self.path).path if getattr(self, "path", None) else "?"
        now = datetime.datetime.now().isoformat(sep=" ", timespec="seconds")
        say("%s %s %s %s" % (now, self.command, printable(path), status if status == "-" else int(status)))
