#!/usr/bin/python3
"""The packager as a maker runs it: archives that our reader and Info-ZIP's unzip accept,
the same bytes from the same folders whatever the time zone or creation order, and a
broken setup.cfg stopped with its file, line and a non-zero exit code.

Usage: packager_cli_test.py [--run WRAPPER] PACKAGER FILREAD WORKDIR [SAMPLEDIR]
(FILREAD "-" skips our reader; SAMPLEDIR, when given, is the sample product's folder.)"""
import os
import shutil
import subprocess
import sys
import unittest
import zipfile

ARGS = sys.argv[1:]
RUN = []
if ARGS[:1] == ['--run']:
    RUN = [ARGS[1]]
    ARGS = ARGS[2:]
PACKAGER, FILREAD, WORK = ARGS[0], ARGS[1], ARGS[2]
SAMPLE = ARGS[3] if len(ARGS) > 3 else None
SUFFIXES = '.eng,.ger,.fra,.hun'
PROGRAMS = ['setup.exe', 'setupenglish.dll', 'setupgerman.dll', 'setupfrench.dll', 'setuphungarian.dll']
BIG = bytes((i * 7919 + (i >> 9)) & 0xff for i in range(3 * 1024 * 1024 + 17))
FILES = {
    'prog.exe': b'MZ' + bytes(range(256)) * 40,
    'readme.txt': b'Read me.\r\n' * 30,
    'zero.dat': b'',
    'docs/\u00dcbersicht.txt': 'Überblick\n'.encode('utf-8'),
    'docs/\u65e5\u672c.txt': b'nihon',
    'data/big.bin': BIG,
}
CFG = ('AppName=Probe\r\nIniKey=ArvexProbe\r\nCopyToDest=' + '|'.join(PROGRAMS) + '\r\n'
       'StartmenuOpts=Probe;*prog.exe;;prog.exe:0|Web;https://www.arvex.example/\r\n'
       'UninstallIcon=prog.exe\r\nProtectedFiles=docs\\\\\xdcbersicht.txt\r\nWelcomeMsg.ger=Hallo\r\n').encode('cp1252')


def make_tree(root, order):
    for i, name in enumerate(order):
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(FILES[name])
        os.utime(path, (1700000000 + i, 1700000000 + sorted(FILES).index(name) * 61))
    os.makedirs(os.path.join(root, 'empty', 'deeper'), exist_ok=True)


def make_setup(root, cfg=CFG):
    os.makedirs(root, exist_ok=True)
    for name in PROGRAMS:
        with open(os.path.join(root, name), 'wb') as f:
            f.write(b'program')
    with open(os.path.join(root, 'setup.cfg'), 'wb') as f:
        f.write(cfg)


def packager(*args, tz='UTC'):
    env = dict(os.environ, TZ=tz)
    return subprocess.run(RUN + [PACKAGER, '--suffixes', SUFFIXES] + list(args), capture_output=True, env=env)


def read_bytes(path):
    with open(path, 'rb') as f:
        return f.read()


class Packager(unittest.TestCase):
    def setUp(self):
        self.work = os.path.join(WORK, self.id().split('.')[-1])
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)

    def test_archives_repeatable_and_read_by_both_readers(self):
        one, two = os.path.join(self.work, 'one'), os.path.join(self.work, 'two')
        make_tree(os.path.join(one, 'product'), sorted(FILES))
        make_tree(os.path.join(two, 'product'), sorted(FILES, reverse=True))
        make_setup(os.path.join(one, 'setup'))
        make_setup(os.path.join(two, 'setup'))
        for root, tz in ((one, 'UTC'), (two, 'America/St_Johns')):
            r = packager('--product', os.path.join(root, 'product'), os.path.join(root, 'setup'), tz=tz)
            self.assertEqual(r.returncode, 0, r.stderr.decode())
            self.assertEqual(r.stderr, b'')
        archive = os.path.join(one, 'setup', 'setup.fil')
        self.assertEqual(read_bytes(archive), read_bytes(os.path.join(two, 'setup', 'setup.fil')))
        self.assertFalse(os.path.exists(os.path.join(one, 'setup', 'custom.fil')))

        expected = sorted(list(FILES) + ['empty/deeper/'], key=lambda n: n.encode('utf-8'))
        with zipfile.ZipFile(archive) as z:
            self.assertEqual(z.namelist(), expected)
            for name, data in FILES.items():
                info = z.getinfo(name)
                self.assertEqual(z.read(name), data)
                self.assertEqual(bool(info.flag_bits & 0x800), not name.isascii(), name)
                self.assertEqual(info.compress_type, zipfile.ZIP_STORED if not data else zipfile.ZIP_DEFLATED)
        t = subprocess.run(['unzip', '-t', archive], capture_output=True)
        self.assertEqual(t.returncode, 0, t.stdout.decode(errors='replace'))
        self.assertIn(b'No errors detected', t.stdout)
        if FILREAD != '-':
            dest = os.path.join(self.work, 'installed')
            out = subprocess.run([FILREAD, archive, dest], capture_output=True, check=True).stdout.decode('utf-8')
            rows = [line.split('\t') for line in out.splitlines()]
            self.assertEqual([r[0] for r in rows], expected)
            for name, size, stamp in rows:
                if name in FILES:
                    self.assertEqual(int(size), len(FILES[name]))
                    self.assertEqual(int(stamp), 1700000000 + sorted(FILES).index(name) * 61)
                    self.assertEqual(read_bytes(os.path.join(dest, name)), FILES[name], name)
            self.assertTrue(os.path.isdir(os.path.join(dest, 'empty', 'deeper')))

    def test_zstd_archives_repeatable_and_read_by_both_readers(self):
        product, setup = os.path.join(self.work, 'product'), os.path.join(self.work, 'setup')
        make_tree(product, sorted(FILES))
        make_setup(setup)
        made = {}
        for method in ('zstd', 'zstd:3', 'deflate'):
            for tz in ('UTC', 'Asia/Kathmandu'):
                r = packager('--method', method, '--product', product, setup, tz=tz)
                self.assertEqual(r.returncode, 0, r.stderr.decode())
                made.setdefault(method, set()).add(read_bytes(os.path.join(setup, 'setup.fil')))
        self.assertEqual([len(v) for v in made.values()], [1, 1, 1])
        zstd19, zstd3, deflate = (next(iter(made[m])) for m in ('zstd', 'zstd:3', 'deflate'))
        self.assertNotEqual(zstd19, zstd3)
        self.assertLess(len(zstd19), len(deflate))
        archive = os.path.join(self.work, 'zstd.fil')
        with open(archive, 'wb') as f:
            f.write(zstd19)
        with zipfile.ZipFile(archive) as z:
            for name, data in FILES.items():
                self.assertEqual(z.getinfo(name).compress_type, 93 if data else zipfile.ZIP_STORED, name)
        # libarchive's zstd reader, independent of ours.
        other = os.path.join(self.work, 'bsdtar')
        os.makedirs(other)
        subprocess.run(['bsdtar', '-xf', archive, '-C', other], check=True)
        for name, data in FILES.items():
            self.assertEqual(read_bytes(os.path.join(other, name)), data, name)
        if FILREAD != '-':
            dest = os.path.join(self.work, 'installed')
            out = subprocess.run([FILREAD, archive, dest], capture_output=True, check=True).stdout.decode('utf-8')
            self.assertEqual(len(out.splitlines()), len(FILES) + 1)
            for name, data in FILES.items():
                self.assertEqual(read_bytes(os.path.join(dest, name)), data, name)
        for bad in ('lzma', 'zstd:0', 'zstd:23', 'zstd:x', 'deflate:10', 'zstd:'):
            r = packager('--method', bad, '--product', product, setup)
            self.assertEqual(r.returncode, 2, bad)
            self.assertIn(b'--method', r.stderr, bad)

    def test_broken_setup_cfg_stops_with_file_and_line(self):
        make_tree(os.path.join(self.work, 'product'), sorted(FILES))
        cfg = CFG + b'AppNmae=Probe\r\nCopyToDest=setup.exe|missing.dll\r\nStartmenuOpts=X;gone.exe\r\nFinishMsg.deu=Fertig\r\n'
        setup = os.path.join(self.work, 'setup')
        make_setup(setup, cfg)
        r = packager('--product', os.path.join(self.work, 'product'), setup)
        self.assertEqual(r.returncode, 1)
        err = r.stderr.decode('utf-8')
        cfgpath = os.path.join(setup, 'setup.cfg')
        for line, text in ((8, 'error: unknown key "AppNmae"; did you mean "AppName"?'),
                           (9, 'error: CopyToDest: "missing.dll" is not in the setup folder'),
                           (9, 'error: CopyToDest lacks setupenglish.dll'),
                           (10, 'error: StartmenuOpts: target "gone.exe" of "X"'),
                           (11, 'error: language suffix ".deu"')):
            self.assertIn('%s:%d: %s' % (cfgpath, line, text), err)
        self.assertIn('nothing written', err)
        self.assertFalse(os.path.exists(os.path.join(setup, 'setup.fil')))

    def test_warnings_strict_check_and_usage(self):
        product = os.path.join(self.work, 'product')
        make_tree(product, sorted(FILES))
        setup = os.path.join(self.work, 'setup')
        make_setup(setup, b'AppName=Probe\nProtectedFiles=nothere.ini\n')
        r = packager('--check', '--product', product, setup)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        err = r.stderr.decode()
        self.assertIn(os.path.join(setup, 'setup.cfg') + ': warning: no IniKey', err)
        self.assertIn(':2: warning: ProtectedFiles: "nothere.ini"', err)
        self.assertFalse(os.path.exists(os.path.join(setup, 'setup.fil')))
        self.assertEqual(packager('--strict', '--product', product, setup).returncode, 1)
        self.assertFalse(os.path.exists(os.path.join(setup, 'setup.fil')))
        for args in ([], ['--level', '12', '--product', product, setup], ['--bogus'], [setup]):
            self.assertEqual(packager(*args).returncode, 2, args)
        h = packager('--help')
        self.assertEqual(h.returncode, 0)
        for word in (b'--product', b'--custom', b'--suffixes', b'--key', b'--strict', b'--method', b'Exit codes', b'  3  '):
            self.assertIn(word, h.stdout)
        self.assertEqual(packager('--product', os.path.join(self.work, 'none'), setup).returncode, 3)

    def test_custom_archive_and_refused_names(self):
        product, custom = os.path.join(self.work, 'product'), os.path.join(self.work, 'custom')
        make_tree(product, sorted(FILES))
        os.makedirs(custom)
        with open(os.path.join(custom, 'extra.txt'), 'wb') as f:
            f.write(b'extra')
        setup = os.path.join(self.work, 'setup')
        make_setup(setup, CFG + b'StartmenuOpts=Extra;extra.txt\r\n'.replace(b'StartmenuOpts', b'AskOverwrite'))
        r = packager('--product', product, '--custom', custom, setup)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        with zipfile.ZipFile(os.path.join(setup, 'custom.fil')) as z:
            self.assertEqual(z.namelist(), ['extra.txt'])
        # An empty-only archive, a name Windows does not allow: errors, nothing new written.
        os.remove(os.path.join(custom, 'extra.txt'))
        with open(os.path.join(custom, 'nul.txt'), 'wb'):
            pass
        before = read_bytes(os.path.join(setup, 'custom.fil'))
        r = packager('--product', product, '--custom', custom, setup)
        self.assertEqual(r.returncode, 1)
        err = r.stderr.decode()
        self.assertIn(os.path.join(custom, 'nul.txt') + ': error: the installer refuses this name', err)
        self.assertIn(custom + ': error: no file with any bytes', err)
        self.assertEqual(read_bytes(os.path.join(setup, 'custom.fil')), before)
        # Without --custom, the custom.fil left in place is pointed out.
        r = packager('--product', product, setup)
        self.assertEqual(r.returncode, 0)
        self.assertIn(b'custom.fil: warning: left from an earlier run', r.stderr)

    @unittest.skipIf(RUN or not os.path.exists('/dev/full'), 'needs the host\'s /dev/full')
    def test_full_disk_keeps_the_old_archive(self):
        product, setup = os.path.join(self.work, 'product'), os.path.join(self.work, 'setup')
        make_tree(product, sorted(FILES))
        make_setup(setup)
        with open(os.path.join(setup, 'setup.fil'), 'wb') as f:
            f.write(b'the old archive')
        os.symlink('/dev/full', os.path.join(setup, 'setup.fil.part'))
        r = packager('--product', product, setup)
        self.assertEqual(r.returncode, 3)
        self.assertIn(b'setup.fil.part: write failed', r.stderr)
        self.assertEqual(read_bytes(os.path.join(setup, 'setup.fil')), b'the old archive')

    @unittest.skipUnless(SAMPLE and os.path.isdir(SAMPLE or ''), 'no sample product in this tree')
    def test_sample_product_rebuilt_byte_for_byte(self):
        setup = os.path.join(self.work, 'setup')
        os.makedirs(setup)
        # The build adds the program to the product's files; a stand-in does here.
        product = os.path.join(self.work, 'product')
        shutil.copytree(os.path.join(SAMPLE, 'product'), product)
        if not os.path.exists(os.path.join(product, 'sample.exe')):
            with open(os.path.join(product, 'sample.exe'), 'wb') as f:
                f.write(b'MZ sample')
            os.utime(os.path.join(product, 'sample.exe'), (1700000000, 1700000000))
        for name in os.listdir(SAMPLE):
            if os.path.isfile(os.path.join(SAMPLE, name)) and not name.endswith('.fil'):
                shutil.copy2(os.path.join(SAMPLE, name), setup)
        for name in PROGRAMS:
            if not os.path.exists(os.path.join(setup, name)):
                with open(os.path.join(setup, name), 'wb') as f:
                    f.write(b'program')
        outputs = []
        for run in range(2):
            r = packager('--product', product, '--custom', os.path.join(SAMPLE, 'custom'),
                         setup, tz=('UTC', 'Asia/Kolkata')[run])
            self.assertEqual(r.returncode, 0, r.stderr.decode())
            outputs.append((read_bytes(os.path.join(setup, 'setup.fil')), read_bytes(os.path.join(setup, 'custom.fil'))))
        self.assertEqual(outputs[0], outputs[1])


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]], verbosity=1)
