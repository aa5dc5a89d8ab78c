"""Mints a throw-away certificate authority and the leaves the network tests
serve, into the folder given as the only argument:

  ca.pem                  the test CA (what the client is told to trust)
  localhost.pem/.key      leaf for localhost and 127.0.0.1, signed by the CA
  other.pem/.key          leaf for other.test (a second name on one port: SNI)
  wronghost.pem/.key      leaf for wrong.test only
  expired.pem/.key        leaf for localhost that expired yesterday
  untrusted.pem/.key      leaf for localhost signed by a CA nobody trusts
  facebook.pem/.key       leaf for the fake Facebook service's names
                          (fake_facebook.py) and 127.0.0.1

Run by /usr/bin/python3: another python3 on PATH may lack Debian's modules.
"""
import datetime
import ipaddress
import os
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID


def name(common):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, common)])


def make_ca(common):
    key = ec.generate_private_key(ec.SECP256R1())
    now = datetime.datetime.now(datetime.timezone.utc)
    cert = (x509.CertificateBuilder().subject_name(name(common)).issuer_name(name(common))
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(now + datetime.timedelta(days=30))
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .add_extension(x509.KeyUsage(True, False, False, False, False, True, True, False, False), critical=True)
            .sign(key, hashes.SHA256()))
    return cert, key


def make_leaf(ca_cert, ca_key, dns_names, ips, days_from, days_to):
    key = ec.generate_private_key(ec.SECP256R1())
    now = datetime.datetime.now(datetime.timezone.utc)
    alt = [x509.DNSName(n) for n in dns_names] + [x509.IPAddress(ipaddress.ip_address(a)) for a in ips]
    cert = (x509.CertificateBuilder().subject_name(name(dns_names[0])).issuer_name(ca_cert.subject)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now + datetime.timedelta(days=days_from))
            .not_valid_after(now + datetime.timedelta(days=days_to))
            .add_extension(x509.SubjectAlternativeName(alt), critical=False)
            .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
            .sign(ca_key, hashes.SHA256()))
    return cert, key


def write(folder, stem, cert, key=None):
    with open(os.path.join(folder, stem + ".pem"), "wb") as out:
        out.write(cert.public_bytes(serialization.Encoding.PEM))
    if key is not None:
        with open(os.path.join(folder, stem + ".key"), "wb") as out:
            out.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                        serialization.NoEncryption()))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    ca, ca_key = make_ca("Kestrova Test CA")
    stranger, stranger_key = make_ca("Untrusted Test CA")
    write(folder, "ca", ca)
    write(folder, "localhost", *make_leaf(ca, ca_key, ["localhost"], ["127.0.0.1"], -1, 30))
    write(folder, "other", *make_leaf(ca, ca_key, ["other.test"], [], -1, 30))
    write(folder, "wronghost", *make_leaf(ca, ca_key, ["wrong.test"], [], -1, 30))
    write(folder, "expired", *make_leaf(ca, ca_key, ["localhost"], ["127.0.0.1"], -10, -1))
    write(folder, "untrusted", *make_leaf(stranger, stranger_key, ["localhost"], ["127.0.0.1"], -1, 30))
    write(folder, "facebook", *make_leaf(ca, ca_key, ["graph.fb.test", "api.fb.test", "img.cdn-a.test", "x.cdn-a.test",
                                                      "x.cdn-a.test.evil.test"], ["127.0.0.1"], -1, 30))


main()
