#!/usr/bin/python3
"""packager --single-file read back by an independent reader: the stub's image in front,
the trailer at the end with the payload's place and SHA-256 (hashlib), every file of the
setup folder in the directory with its own bytes, the stub rebuilt from the recipe byte
for byte; the same folder gives the same bytes; the command line's refusals.

Usage: singlefile_cli_test.py PACKAGER WORKDIR"""
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import unittest

PACKAGER, WORK = sys.argv[1:3]
SUFFIXES = '.eng,.ger,.fra,.hun'
LIBRARIES = ['setupenglish.dll', 'setupgerman.dll', 'setupfrench.dll', 'setuphungarian.dll']
CFG = ('AppName=Probe\r\nAppVersion=1.0\r\nIniKey=ArvexProbe\r\nCopyToDest=setup.exe|' + '|'.join(LIBRARIES) + '\r\n'
       'Advertise=advert.cfg\r\n').encode('cp1252')


def pe_stub(sections=2, tail=b''):
    """A PE32 program's headers and section data, as a linker lays them out."""
    h = bytearray(0x400)
    h[0:2] = b'MZ'
    struct.pack_into('<I', h, 60, 0x80)
    h[0x80:0x84] = b'PE\0\0'
    struct.pack_into('<HH', h, 0x84, 0x14c, sections)
    struct.pack_into('<H', h, 0x84 + 16, 0xe0)
    opt = 0x98
    struct.pack_into('<H', h, opt, 0x10b)
    struct.pack_into('<I', h, opt + 60, 0x400)
    struct.pack_into('<I', h, opt + 64, 0xabcdef)
    struct.pack_into('<I', h, opt + 92, 16)
    table = opt + 0xe0
    body = b''
    for i in range(sections):
        struct.pack_into('<8sIIII', h, table + 40 * i, b'.s%d' % i, 0x200, 0x1000 * (i + 1), 0x200, 0x400 + 0x200 * i)
        body += bytes((i * 31 + k) & 0xff for k in range(0x200))
    return bytes(h) + body + tail


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def read_single(path):
    data = read(path)
    pe = struct.unpack_from('<I', data, 60)[0]
    cert, certsize = struct.unpack_from('<II', data, pe + 24 + 128)
    end = cert if cert else len(data)
    trailer = data[end - 64:end]
    assert trailer[:8] == b'ARVXSFX1', trailer[:8]
    start, size = struct.unpack_from('<QQ', trailer, 8)
    digest = trailer[24:56]
    version, reserved = struct.unpack_from('<II', trailer, 56)
    payload = data[start:start + size]
    assert start + size == end - 64 and version == 1 and reserved == 0
    items = []
    assert payload[:8] == b'ARVXPAY1'
    count = struct.unpack_from('<I', payload, 8)[0]
    at = 16
    for _ in range(count):
        kind, zero, namelen, zero2, offset, length = struct.unpack_from('<BBHIQQ', payload, at)
        name = payload[at + 24:at + 24 + namelen].decode('utf-8')
        at += 24 + namelen
        items.append((kind, name, payload[offset:offset + length]))
    return data, start, payload, digest, items


def rebuild_stub(data, start, recipe):
    checksum, certoffset, certsize, imagelength = struct.unpack_from('<IIII', recipe, 0)
    digest, tail = recipe[16:48], recipe[48:]
    image = bytearray(data[:imagelength])
    pe = struct.unpack_from('<I', image, 60)[0]
    struct.pack_into('<I', image, pe + 24 + 64, checksum)
    struct.pack_into('<II', image, pe + 24 + 128, certoffset, certsize)
    stub = bytes(image) + tail
    assert hashlib.sha256(stub).digest() == digest
    return stub


def packager(*args):
    return subprocess.run([PACKAGER, '--suffixes', SUFFIXES] + list(args), capture_output=True)


class SingleFile(unittest.TestCase):
    def setUp(self):
        self.root = os.path.join(WORK, self.id().rsplit('.', 1)[-1])
        shutil.rmtree(self.root, ignore_errors=True)
        self.setup = os.path.join(self.root, 'setupfolder')
        self.product = os.path.join(self.root, 'product')
        os.makedirs(self.setup)
        os.makedirs(self.product)
        with open(os.path.join(self.product, 'prog.exe'), 'wb') as f:
            f.write(b'MZ program' * 100)
        self.stub = pe_stub()
        self.files = {'setup.cfg': CFG, 'advert.cfg': b'Teaser=Try it\r\n', 'LICENSE.TXT': b'licence\r\n'}
        for i, name in enumerate(LIBRARIES):
            self.files[name] = b'MZ library %d' % i * 50
        for name, content in dict(self.files, **{'setup.exe': self.stub}).items():
            with open(os.path.join(self.setup, name), 'wb') as f:
                f.write(content)
        self.out = os.path.join(self.root, 'Probe.exe')

    def pack(self, *extra):
        r = packager('--product', self.product, '--single-file', self.out, *extra, self.setup)
        self.assertEqual(0, r.returncode, r.stderr.decode())
        return r

    def test_layout_read_back(self):
        self.pack()
        data, start, payload, digest, items = read_single(self.out)
        self.assertEqual(self.stub + b'\0' * ((8 - len(self.stub) % 8) % 8), data[:start])
        self.assertEqual(hashlib.sha256(payload).digest(), digest)
        self.assertEqual(0, len(data) % 8)
        kinds = {name: (kind, content) for kind, name, content in items}
        self.assertEqual(3, kinds['setup.exe'][0])
        self.assertEqual(self.stub, rebuild_stub(data, start, kinds['setup.exe'][1]))
        for name, content in self.files.items():
            self.assertEqual((1, content), kinds[name], name)
        fil = read(os.path.join(self.setup, 'setup.fil'))
        self.assertEqual((2, fil), kinds['setup.fil'])
        self.assertNotIn('custom.fil', kinds)
        self.assertEqual(len(self.files) + 2, len(items))

    def test_same_folder_same_bytes(self):
        self.pack()
        first = read(self.out)
        os.remove(self.out)
        self.pack()
        self.assertEqual(first, read(self.out))

    def test_output_inside_the_setup_folder_is_left_out(self):
        self.out = os.path.join(self.setup, 'Probe.exe')
        self.pack()
        self.pack()
        names = [name for _, name, _ in read_single(self.out)[4]]
        self.assertNotIn('Probe.exe', names)
        self.assertFalse([n for n in os.listdir(self.setup) if n.endswith('.tmp')])

    def test_stub_with_a_string_table_behind_its_image(self):
        # strip keeps the table of long section names (".eh_frame") behind the sections.
        stub = bytearray(pe_stub(tail=struct.pack('<I', 14) + b'.eh_frame\0'))
        struct.pack_into('<II', stub, 0x84 + 8, len(stub) - 14, 0)
        self.stub = bytes(stub)
        with open(os.path.join(self.setup, 'setup.exe'), 'wb') as f:
            f.write(self.stub)
        self.pack()
        data, start, payload, digest, items = read_single(self.out)
        recipe = [content for kind, _, content in items if kind == 3][0]
        self.assertEqual(self.stub, rebuild_stub(data, start, recipe))

    def test_refusals(self):
        cases = [
            ('--sign without --single-file', ['--product', self.product, '--sign', 'c.pfx',
                                              '--sign-password-file', 'p', self.setup], 2, b'--single-file'),
            ('--sign without a password', ['--product', self.product, '--single-file', self.out, '--sign', 'c.pfx',
                                           self.setup], 2, b'--sign-password-file'),
            ('--timestamp alone', ['--product', self.product, '--single-file', self.out, '--timestamp', 'http://x',
                                   self.setup], 2, b'--sign'),
        ]
        for what, args, code, text in cases:
            r = packager(*args)
            self.assertEqual(code, r.returncode, what)
            self.assertIn(text, r.stderr, what)
        # A stub that is no program, and a single file given as the stub.
        with open(os.path.join(self.setup, 'setup.exe'), 'wb') as f:
            f.write(b'not a program')
        r = packager('--product', self.product, '--single-file', self.out, self.setup)
        self.assertEqual(3, r.returncode)
        self.assertIn(b'32-bit Windows program', r.stderr)
        with open(os.path.join(self.setup, 'setup.exe'), 'wb') as f:
            f.write(self.stub)
        self.pack()
        shutil.copy(self.out, os.path.join(self.setup, 'setup.exe'))
        os.remove(self.out)
        r = packager('--product', self.product, '--single-file', self.out, self.setup)
        self.assertEqual(3, r.returncode)
        self.assertIn(b'single file already', r.stderr)
        self.assertFalse(os.path.exists(self.out))


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
