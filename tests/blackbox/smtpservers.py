"""SMTP servers on 127.0.0.1 for the mail tests; each writes its port to PORTFILE once it
listens and runs until it is killed.

    smtpservers.py accept OUTDIR PORTFILE       aiosmtpd: every mail as OUTDIR/N.eml and
                                                N.env (MAIL FROM and RCPT TO lines)
    smtpservers.py accept-tls OUTDIR CERT KEY PORTFILE   the same, STARTTLS required
    smtpservers.py fault MODE LOG PORTFILE      a scripted server; the lines it received
                                                go to LOG
Fault modes: refuse-rcpt, refuse-once, drop-data, silent, multiline, ehlo502, cram,
login, longreply.
"""
import asyncio
import base64
import hashlib
import hmac
import os
import sys

CRAM_CHALLENGE = b"<1896.697170952@postoffice.reston.mci.net>"
CRAM_USER, CRAM_PASSWORD = "tim", b"tanstaaftanstaaf"
LONG = "x" * 300


def write_port(portfile, port):
    tmp = portfile + ".tmp"
    with open(tmp, "w") as f:
        f.write("%d\n" % port)
    os.replace(tmp, portfile)


class Saver:
    def __init__(self, outdir):
        self.outdir = outdir
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.outdir, str(self.count))
        with open(base + ".eml.tmp", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".env", "w") as f:
            f.write("MAIL FROM:%s\n" % envelope.mail_from)
            for rcpt in envelope.rcpt_tos:
                f.write("RCPT TO:%s\n" % rcpt)
        os.replace(base + ".eml.tmp", base + ".eml")
        return "250 OK: queued as %d" % self.count


async def accept(outdir, portfile, cert=None, key=None):
    from aiosmtpd.smtp import SMTP
    saver = Saver(outdir)
    options = {}
    if cert:
        import ssl
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)
        options = {"tls_context": context, "require_starttls": True}
    loop = asyncio.get_running_loop()
    server = await loop.create_server(lambda: SMTP(saver, hostname="loopback", **options), "127.0.0.1", 0)
    write_port(portfile, server.sockets[0].getsockname()[1])
    await server.serve_forever()


class Scripted:
    sessions = 0

    def __init__(self, mode, log):
        self.mode, self.log = mode, log

    def note(self, line):
        with open(self.log, "a") as f:
            f.write(line + "\n")

    async def session(self, reader, writer):
        Scripted.sessions += 1
        number = Scripted.sessions
        mode = self.mode
        self.note("SESSION %d" % number)

        def send(*lines):
            writer.write("".join(l + "\r\n" for l in lines).encode())

        async def line():
            data = await reader.readline()
            if not data:
                raise ConnectionError
            text = data.decode("latin-1").rstrip("\r\n")
            self.note(text)
            return text

        try:
            if mode == "multiline":
                send("220-loopback first line", "220-second line", "220 ready")
            elif mode == "longreply":
                send("220 loopback ready")
            else:
                send("220 loopback ready")
            await writer.drain()
            while True:
                cmd = await line()
                verb = cmd.split(" ")[0].upper()
                if mode == "silent":
                    continue
                if verb == "EHLO":
                    if mode == "ehlo502":
                        send("502 5.5.1 EHLO not implemented")
                    elif mode == "multiline":
                        send("250-loopback", "250-PIPELINING", "250-AUTH LOGIN CRAM-MD5", "250 8BITMIME")
                    elif mode == "cram":
                        send("250-loopback", "250-AUTH PLAIN CRAM-MD5", "250 8BITMIME")
                    elif mode == "login":
                        send("250-loopback", "250-AUTH LOGIN", "250 8BITMIME")
                    elif mode == "longreply":
                        send("250-" + LONG, "250 loopback")
                    else:
                        send("250 loopback")
                elif verb == "HELO":
                    send("250 loopback")
                elif verb == "AUTH" and mode == "cram":
                    send("334 " + base64.b64encode(CRAM_CHALLENGE).decode())
                    answer = base64.b64decode(await line()).decode()
                    want = CRAM_USER + " " + hmac.new(CRAM_PASSWORD, CRAM_CHALLENGE, hashlib.md5).hexdigest()
                    send("235 2.7.0 accepted" if answer == want else "535 5.7.8 wrong answer")
                elif verb == "AUTH" and mode == "login":
                    send("334 VXNlcm5hbWU6")
                    user = base64.b64decode(await line()).decode()
                    send("334 UGFzc3dvcmQ6")
                    password = base64.b64decode(await line()).decode()
                    ok = user == CRAM_USER and password == CRAM_PASSWORD.decode()
                    send("235 2.7.0 accepted" if ok else "535 5.7.8 wrong answer")
                elif verb == "MAIL":
                    send("250 2.1.0 sender ok")
                elif verb == "RCPT":
                    if mode == "refuse-rcpt" or (mode == "refuse-once" and number == 1):
                        send("550 5.1.1 No such user here")
                    elif mode == "longreply":
                        send("550 " + LONG)
                    else:
                        send("250 2.1.5 recipient ok")
                elif verb == "DATA":
                    send("354 end data with <CR><LF>.<CR><LF>")
                    await writer.drain()
                    while await line() != ".":
                        pass
                    if mode == "drop-data":
                        # Everything read, so the close is an orderly one, not a reset.
                        writer.close()
                        return
                    send("250 2.0.0 queued")
                elif verb == "QUIT":
                    send("221 bye")
                    await writer.drain()
                    writer.close()
                    return
                else:
                    send("500 5.5.2 unknown command")
                await writer.drain()
        except (ConnectionError, asyncio.IncompleteReadError):
            self.note("DISCONNECTED")
        finally:
            writer.close()


async def fault(mode, log, portfile):
    scripted = Scripted(mode, log)
    server = await asyncio.start_server(scripted.session, "127.0.0.1", 0)
    write_port(portfile, server.sockets[0].getsockname()[1])
    await server.serve_forever()


if __name__ == "__main__":
    if sys.argv[1] == "accept":
        asyncio.run(accept(sys.argv[2], sys.argv[3]))
    elif sys.argv[1] == "accept-tls":
        asyncio.run(accept(sys.argv[2], sys.argv[5], sys.argv[3], sys.argv[4]))
    elif sys.argv[1] == "fault":
        asyncio.run(fault(sys.argv[2], sys.argv[3], sys.argv[4]))
    else:
        sys.exit(2)
