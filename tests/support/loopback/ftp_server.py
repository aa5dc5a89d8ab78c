"""An FTP server for the preset-code tests, on pyftpdlib.

Usage: ftp_server.py ROOT PORT USER PASSWORD [--read-only FOLDER]...

Listens on 127.0.0.1:PORT with one account that may read and write ROOT;
each FOLDER (relative to ROOT) is made and may only be read.
"""

import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, port, user, password = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    rest = sys.argv[5:]
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmw")
    while rest[:1] == ["--read-only"]:
        folder = os.path.join(root, rest[1])
        os.makedirs(folder, exist_ok=True)
        authorizer.override_perm(user, folder, perm="elr", recursive=True)
        rest = rest[2:]
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = None
    server = FTPServer(("127.0.0.1", port), handler)
    print("port %d" % port, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
