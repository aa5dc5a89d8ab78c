"""An SMTP sink for the mail tests, on aiosmtpd.

Usage: smtp_sink.py FOLDER [--auth USER:PASSWORD] [--refuse ADDRESS]...
                    [--starttls CERT | --smtps CERT] [--only-tls1.0]

Binds 127.0.0.1 port 0 itself and prints "port N". Every message it takes is
written to FOLDER as N.eml (the data as received) and N.envelope (the
envelope: the sender on the first line, then one recipient a line) and
N.summary, the message as Python's mail parser reads it, one line each:
"header NAME<TAB>decoded value", "multipart TYPE" for each container and
"part TYPE<TAB>file name or -<TAB>Base64 of the decoded content" for each
leaf, in order. With --auth, AUTH PLAIN and LOGIN are offered
without TLS and only that user and password succeed; a recipient given with
--refuse is refused with 550.

With --starttls it offers STARTTLS and takes no mail before it; with --smtps
it speaks TLS from the first byte. Either sends CERT.pem with its key
CERT.key (a test certificate, mint_test_certificates.py, whatever its key's
size), and --only-tls1.0 speaks TLS 1.0 alone.
"""

import asyncio
import base64
import email
import email.policy
import os
import socket
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult


def write_summary(stem, data):
    message = email.message_from_bytes(data, policy=email.policy.default)
    lines = ["header %s\t%s" % (name, value) for name, value in message.items()]
    for part in message.walk():
        if part.is_multipart():
            lines.append("multipart " + part.get_content_type())
        else:
            payload = part.get_payload(decode=True) or b""
            lines.append("part %s\t%s\t%s" % (part.get_content_type(), part.get_filename() or "-",
                                                base64.b64encode(payload).decode()))
    with open(stem + ".summary", "w") as out:
        out.write("\n".join(lines) + "\n")


class Sink:
    def __init__(self, folder, refused):
        self.folder = folder
        self.refused = refused
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.refused:
            return "550 5.1.1 <%s>: Recipient address rejected: no such user" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        stem = os.path.join(self.folder, str(self.count))
        with open(stem + ".eml.part", "wb") as out:
            out.write(envelope.original_content or envelope.content)
        os.rename(stem + ".eml.part", stem + ".eml")
        write_summary(stem, envelope.original_content or envelope.content)
        with open(stem + ".envelope.part", "w") as out:
            out.write("\n".join([envelope.mail_from] + envelope.rcpt_tos) + "\n")
        os.rename(stem + ".envelope.part", stem + ".envelope")
        return "250 Message accepted for delivery"


def tls_context(certificate, only_tls10):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    # Below OpenSSL's own floor the server would refuse to send a weak key
    # or speak an old version: the client is what the tests hold to one.
    ctx.set_ciphers("ALL:@SECLEVEL=0")
    if only_tls10:
        warnings.filterwarnings("ignore", category=DeprecationWarning)
        ctx.minimum_version = ctx.maximum_version = ssl.TLSVersion.TLSv1
    ctx.load_cert_chain(certificate + ".pem", certificate + ".key")
    return ctx


def main():
    folder = sys.argv[1]
    credentials = None
    refused = []
    tls_mode = certificate = None
    only_tls10 = False
    args = sys.argv[2:]
    while args:
        option = args.pop(0)
        if option == "--only-tls1.0":
            only_tls10 = True
            continue
        value = args.pop(0)
        if option == "--auth":
            credentials = tuple(value.encode().split(b":", 1))
        elif option == "--refuse":
            refused.append(value)
        elif option in ("--starttls", "--smtps"):
            tls_mode, certificate = option, value

    def authenticate(server, session, envelope, mechanism, auth_data):
        return AuthResult(success=(auth_data.login, auth_data.password) == credentials)

    options = {"decode_data": False, "auth_require_tls": False}
    if credentials:
        options["authenticator"] = authenticate
        options["auth_required"] = True
    context = tls_context(certificate, only_tls10) if tls_mode else None
    if tls_mode == "--starttls":
        options["tls_context"] = context
        options["require_starttls"] = True
    handler = Sink(folder, refused)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(
        loop.create_server(lambda: SMTP(handler, loop=loop, **options), sock=listener,
                           ssl=context if tls_mode == "--smtps" else None))
    print("port %d" % listener.getsockname()[1], flush=True)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()
