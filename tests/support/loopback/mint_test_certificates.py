"""Mints a throw-away certificate authority and the leaves the network tests
serve, into the folder given as the only argument. Each <name>.pem is what a
server sends (the leaf, then any certificate that comes with it), <name>.key
its key; all are for localhost and 127.0.0.1 and signed by the CA unless said:

  ca.pem                  the test CA (what the client is told to trust)
  localhost               the leaf every server uses
  other                   other.test (a second name on one port: SNI)
  wronghost               wrong.test only
  expired                 expired yesterday
  untrusted               signed by a CA nobody trusts
  facebook                the fake Facebook service's names
                          (fake_facebook.py) and 127.0.0.1

The table of certificates the TLS refusal tests hold the client and the web
view to (tls_case_server.py serves each under its name):

  no-san                  CN=localhost and no subjectAltName
  client-auth-only        extendedKeyUsage clientAuth only
  cert-sign-only          keyUsage keyCertSign only
  sha1                    signed with ECDSA and SHA-1
  md5                     signed with MD5 by the intermediate (an RSA key),
                          sent with it
  rsa1024                 a 1024-bit RSA key
  not-yet-valid           valid from tomorrow
  self-signed             its own issuer
  chained                 signed by an intermediate of the CA, sent with it
  incomplete-chain        the same leaf sent without the intermediate
  not-a-ca-issuer         signed by a CA:FALSE certificate of the CA, sent
                          with it
  ip-in-cn                CN=127.0.0.1, the address in no subjectAltName
  wildcard                *.wild.test
  bad-wildcards           *.test and f*.wild.test
  rsa2048                 a 2048-bit RSA key (the DHE server's; the
                          intermediate's key)
  dh1024.pem              1024-bit Diffie-Hellman parameters (RFC 2409's
                          second group, so nothing is generated)

Run by /usr/bin/python3: another python3 on PATH may lack Debian's modules.
"""
import datetime
import ipaddress
import os
import sys
import warnings

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import dh, ec, rsa
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

# The weak signatures are the point of two leaves.
warnings.filterwarnings("ignore", message=".*signatures are deprecated")

RFC2409_GROUP_2 = int(
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD"
    "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
    "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE65381FFFFFFFFFFFFFFFF", 16)


def name(common):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, common)])


def ec_key():
    return ec.generate_private_key(ec.SECP256R1())


def certificate(subject, key, issuer, issuer_key, days_from=-1, days_to=30, extensions=(), digest=None):
    now = datetime.datetime.now(datetime.timezone.utc)
    builder = (x509.CertificateBuilder().subject_name(subject).issuer_name(issuer)
               .public_key(key.public_key()).serial_number(x509.random_serial_number())
               .not_valid_before(now + datetime.timedelta(days=days_from))
               .not_valid_after(now + datetime.timedelta(days=days_to)))
    for extension, critical in extensions:
        builder = builder.add_extension(extension, critical=critical)
    return builder.sign(issuer_key, digest or hashes.SHA256())


def ca_extensions(path_length=None):
    return [(x509.BasicConstraints(ca=True, path_length=path_length), True),
            (x509.KeyUsage(True, False, False, False, False, True, True, False, False), True)]


def make_ca(common):
    key = ec_key()
    return certificate(name(common), key, name(common), key, extensions=ca_extensions()), key


def alt_names(dns_names, ips):
    alt = [x509.DNSName(n) for n in dns_names] + [x509.IPAddress(ipaddress.ip_address(a)) for a in ips]
    return x509.SubjectAlternativeName(alt)


def leaf_extensions(dns_names=("localhost",), ips=("127.0.0.1",), more=()):
    extensions = [(x509.BasicConstraints(ca=False, path_length=None), True)] + list(more)
    if dns_names or ips:
        extensions.append((alt_names(dns_names, ips), False))
    return extensions


def make_leaf(ca_cert, ca_key, dns_names, ips, days_from, days_to):
    key = ec_key()
    cert = certificate(name(dns_names[0]), key, ca_cert.subject, ca_key, days_from, days_to,
                       leaf_extensions(dns_names, ips))
    return cert, key


def write(folder, stem, certs, key=None):
    if not isinstance(certs, (list, tuple)):
        certs = [certs]
    with open(os.path.join(folder, stem + ".pem"), "wb") as out:
        for cert in certs:
            out.write(cert.public_bytes(serialization.Encoding.PEM))
    if key is not None:
        with open(os.path.join(folder, stem + ".key"), "wb") as out:
            out.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                        serialization.NoEncryption()))


def mint_table(folder, ca, ca_key):
    """The refusal table's leaves (see the docstring)."""
    def signed(stem, key=None, subject="localhost", extensions=None, issuer=(ca, ca_key), sent_with=(), **more):
        key = key or ec_key()
        cert = certificate(name(subject), key, issuer[0].subject, issuer[1],
                           extensions=leaf_extensions() if extensions is None else extensions, **more)
        write(folder, stem, [cert, *sent_with], key)
        return cert, key

    intermediate_key = rsa.generate_private_key(65537, 2048)
    intermediate = certificate(name("Kestrova Test Intermediate"), intermediate_key, ca.subject, ca_key,
                               extensions=ca_extensions(path_length=0))
    by_intermediate = (intermediate, intermediate_key)

    signed("no-san", extensions=leaf_extensions(dns_names=(), ips=()))
    signed("client-auth-only",
           extensions=leaf_extensions(more=[(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.CLIENT_AUTH]), False)]))
    signed("cert-sign-only",
           extensions=leaf_extensions(more=[(x509.KeyUsage(False, False, False, False, False, True, False, False,
                                                           False), True)]))
    signed("sha1", digest=hashes.SHA1())
    signed("md5", issuer=by_intermediate, sent_with=[intermediate], digest=hashes.MD5())
    signed("rsa1024", key=rsa.generate_private_key(65537, 1024))
    signed("not-yet-valid", days_from=1)
    self_key = ec_key()
    write(folder, "self-signed",
          certificate(name("localhost"), self_key, name("localhost"), self_key, extensions=leaf_extensions()),
          self_key)
    chained, chained_key = signed("chained", issuer=by_intermediate, sent_with=[intermediate])
    write(folder, "incomplete-chain", chained, chained_key)
    not_a_ca_key = ec_key()
    not_a_ca = certificate(name("Not A CA"), not_a_ca_key, ca.subject, ca_key,
                           extensions=leaf_extensions(dns_names=("not-a-ca.test",), ips=()))
    signed("not-a-ca-issuer", issuer=(not_a_ca, not_a_ca_key), sent_with=[not_a_ca])
    signed("ip-in-cn", subject="127.0.0.1", extensions=leaf_extensions(ips=()))
    signed("wildcard", subject="*.wild.test", extensions=leaf_extensions(dns_names=("*.wild.test",), ips=()))
    signed("bad-wildcards", subject="*.test",
           extensions=leaf_extensions(dns_names=("*.test", "f*.wild.test"), ips=()))
    # A 2048-bit key costs up to a second to make: the intermediate's serves twice.
    signed("rsa2048", key=intermediate_key)
    parameters = dh.DHParameterNumbers(RFC2409_GROUP_2, 2).parameters()
    with open(os.path.join(folder, "dh1024.pem"), "wb") as out:
        out.write(parameters.parameter_bytes(serialization.Encoding.PEM, serialization.ParameterFormat.PKCS3))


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
    mint_table(folder, ca, ca_key)


main()
