#!/usr/bin/python3
"""The packager as a maker runs it: archives that our reader and Info-ZIP's unzip accept,
the same bytes from the same folders whatever the time zone or creation order, and a
broken setup.cfg stopped with its file, line and a non-zero exit code.

Usage: packager_cli_test.py [--run WRAPPER] PACKAGER FILREAD WORKDIR [SAMPLEDIR]
(FILREAD "-" skips our reader; SAMPLEDIR, when given, is the sample product's folder.)"""
import calendar
import os
import shutil
import struct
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
CFG = ('AppName=Probe\r\nAppVersion=1.0\r\nIniKey=ArvexProbe\r\nCopyToDest=' + '|'.join(PROGRAMS) + '\r\n'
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
    for name in ('LICENSE.TXT', 'LIZENZ.TXT', 'LICENSEFR.TXT'):
        with open(os.path.join(root, name), 'wb') as f:
            f.write(b'Licence.\r\n')
    with open(os.path.join(root, 'setup.cfg'), 'wb') as f:
        f.write(cfg)


def packager(*args, tz='UTC', epoch=None):
    env = dict(os.environ, TZ=tz)
    env.pop('SOURCE_DATE_EPOCH', None)
    if epoch is not None:
        env['SOURCE_DATE_EPOCH'] = epoch
        if RUN:
            env['WINEDEBUG'] = env.get('WINEDEBUG', '-all')
    return subprocess.run(RUN + [PACKAGER, '--suffixes', SUFFIXES] + list(args), capture_output=True, env=env)


def listing(folder):
    """Every file below folder with its bytes."""
    out = {}
    for root, _, names in os.walk(folder):
        for n in names:
            path = os.path.join(root, n)
            out[os.path.relpath(path, folder)] = read_bytes(path)
    return out


ORDER = (b'AppName=Kestrel Notes\r\nAppVersion=2.5\r\nExpire=2027-06-30\r\n'
         b'Distributor=north.cfg;Northwind Software|weber.cfg;Softhaus Weber\r\n')
NORTH = (b'Distributor=Northwind Software\\nHafenstra\\xdfe 1\r\nCurrency=EUR\r\n'
         b'Prod0=Kestrel Notes\r\nPrice0=29.00|5\r\n')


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
        for line, text in ((9, 'error: unknown key "AppNmae"; did you mean "AppName"?'),
                           (10, 'error: CopyToDest: "missing.dll" is not in the setup folder'),
                           (10, 'error: CopyToDest lacks setupenglish.dll'),
                           (11, 'error: StartmenuOpts: target "gone.exe" of "X"'),
                           (12, 'error: language suffix ".deu"')):
            self.assertIn('%s:%d: %s' % (cfgpath, line, text), err)
        self.assertIn('nothing written', err)
        self.assertFalse(os.path.exists(os.path.join(setup, 'setup.fil')))

    def test_warnings_strict_check_and_usage(self):
        product = os.path.join(self.work, 'product')
        make_tree(product, sorted(FILES))
        setup = os.path.join(self.work, 'setup')
        make_setup(setup, b'AppName=Probe\nProtectedFiles=nothere.ini\nAppVersion=1\n')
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
        missing = packager('--product', os.path.join(self.work, 'none'), setup)
        self.assertEqual(missing.returncode, 3)
        self.assertIn(b'none: not a folder', missing.stderr)
        self.assertFalse(os.path.exists(os.path.join(setup, 'setup.fil')))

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

    def test_reference_pages_match_the_key_table(self):
        docs = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'docs')
        for page, name in (('setup-cfg.md', 'setup.cfg'), ('order-cfg.md', 'order.cfg')):
            text = read_bytes(os.path.join(docs, page)).decode('utf-8')
            begin = '<!-- generated from the packager\'s key table (packager --reference %s); do not edit by hand -->\n\n' % name
            end = '<!-- end of the generated part -->'
            self.assertIn(begin, text, page)
            generated = text[text.index(begin) + len(begin):text.index(end)]
            r = packager('--reference', name)
            self.assertEqual(r.returncode, 0)
            self.assertEqual(generated, r.stdout.decode('utf-8').replace('\r\n', '\n'),
                             '%s differs from "packager --reference %s"; regenerate its part' % (page, name))
        # The order form is an option: a bare word would start the installer.
        for root, _, names in os.walk(os.path.join(docs, '..')):
            if 'build' in os.path.relpath(root, os.path.join(docs, '..')).split(os.sep)[:1] or '/.git' in root:
                continue
            for n in names:
                if n.endswith('.md'):
                    body = read_bytes(os.path.join(root, n)).decode('utf-8', errors='replace')
                    self.assertNotRegex(body, r'setup(\.exe)? ORDER\b', os.path.join(root, n))

    def test_source_date_epoch_caps_every_time(self):
        epoch = 1750000000
        outputs = []
        for run, base in enumerate((1760000000, 1790000000)):
            root = os.path.join(self.work, str(run))
            product = os.path.join(root, 'product')
            make_tree(product, sorted(FILES) if run == 0 else sorted(FILES, reverse=True))
            for dirpath, dirs, names in os.walk(product):
                for n in dirs + names:
                    os.utime(os.path.join(dirpath, n), (base + len(n), base + 7 * len(n) + run))
            make_setup(os.path.join(root, 'setup'))
            r = packager('--product', product, os.path.join(root, 'setup'), epoch=str(epoch),
                         tz=('UTC', 'Pacific/Chatham')[run])
            self.assertEqual(r.returncode, 0, r.stderr.decode())
            outputs.append(read_bytes(os.path.join(root, 'setup', 'setup.fil')))
        self.assertEqual(outputs[0], outputs[1])
        archive = os.path.join(self.work, '0', 'setup', 'setup.fil')
        with zipfile.ZipFile(archive) as z:
            for info in z.infolist():
                # The DOS field (UTC, two-second steps) and the extended timestamp alike.
                dos = calendar.timegm(info.date_time + (0, 0, 0))
                self.assertLessEqual(dos, epoch, info.filename)
                stamp = extended_time(info.extra)
                self.assertEqual(stamp, epoch, info.filename)
        # A file older than SOURCE_DATE_EPOCH keeps its own time.
        old = os.path.join(self.work, '0', 'product', 'readme.txt')
        os.utime(old, (1600000000, 1600000000))
        r = packager('--product', os.path.join(self.work, '0', 'product'), os.path.join(self.work, '0', 'setup'),
                     epoch=str(epoch))
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        with zipfile.ZipFile(archive) as z:
            self.assertEqual(extended_time(z.getinfo('readme.txt').extra), 1600000000)
        before = read_bytes(archive)
        for bad in ('', 'yesterday', '-5', '1.5e9'):
            r = packager('--product', os.path.join(self.work, '0', 'product'), os.path.join(self.work, '0', 'setup'),
                         epoch=bad)
            self.assertEqual(r.returncode, 2, bad)
            self.assertIn(b'SOURCE_DATE_EPOCH', r.stderr)
        self.assertEqual(read_bytes(archive), before)

    def test_utf8_setup_cfg_refused_or_converted(self):
        product = os.path.join(self.work, 'product')
        make_tree(product, sorted(FILES))
        setup = os.path.join(self.work, 'setup')
        cfg = CFG.replace(b'WelcomeMsg.ger=Hallo', 'WelcomeMsg.ger=Schließen Sie alles'.encode('utf-8'))
        cfg = cfg.replace(b'\xdcbersicht', '\u00dcbersicht'.encode('utf-8'))
        make_setup(setup, cfg)
        r = packager('--product', product, setup)
        self.assertEqual(r.returncode, 1)
        self.assertIn('setup.cfg:7: error: text in UTF-8'.encode(), r.stderr)
        self.assertIn('would show "SchlieÃŸen" for "Schließen"'.encode('utf-8'), r.stderr)
        self.assertFalse(os.path.exists(os.path.join(setup, 'setup.fil')))
        # Converting in place would leave no UTF-8 original behind: refused.
        self.assertEqual(packager('--encoding', 'utf-8', '--product', product, setup).returncode, 2)
        source = os.path.join(self.work, 'setup-utf8.cfg')
        with open(source, 'wb') as f:
            f.write(cfg)
        r = packager('--encoding', 'utf-8', '--config', source, '--product', product, setup)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        written = read_bytes(os.path.join(setup, 'setup.cfg'))
        self.assertIn('WelcomeMsg.ger=Schließen Sie alles\r\n'.encode('cp1252'), written)
        self.assertEqual(written, cfg.decode('utf-8').encode('cp1252'))
        self.assertEqual(read_bytes(source), cfg)
        self.assertTrue(os.path.exists(os.path.join(setup, 'setup.fil')))
        # A character the code page lacks: refused, the setup folder as it was.
        with open(source, 'wb') as f:
            f.write(cfg + 'FinishMsg.hun=Kész, kőszáli\r\n'.encode('utf-8'))
        before = listing(setup)
        r = packager('--encoding', 'utf-8', '--config', source, '--product', product, setup)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b'setup-utf8.cfg:9: error: the line holds', r.stderr)
        self.assertEqual(listing(setup), before)

    def test_check_order_folder(self):
        folder = os.path.join(self.work, 'order')
        os.makedirs(folder)
        files = {'order.cfg': ORDER, 'north.cfg': NORTH, 'weber.cfg': NORTH.replace(b'EUR', b'CHF')}
        for name, content in files.items():
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(content)
        out = os.path.join(self.work, 'setup')
        os.makedirs(out)
        r = packager('--check-order', folder)
        self.assertEqual((r.returncode, r.stderr), (0, b''))
        r = packager('--check-order', folder, '--out', out)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        self.assertEqual(listing(out), files)
        # Each broken line: its file and line, exit code 1, nothing written.
        broken = [('north.cfg', b'Price1=29.00|19%\r\n', 5, 'error: Price1: shipping charge "19%" is not a whole number'),
                  ('north.cfg', b'Rule0=Q\r\n', 5, 'error: Rule0: clause "Q": unknown clause kind'),
                  ('order.cfg', b'Expire=30.06.2027\r\n', 5, 'error: Expire: "30.06.2027" is no day'),
                  ('order.cfg', b'Distributor.ger=south.cfg;S\xfcd\r\n', 5, 'error: Distributor: "south.cfg" is not beside order.cfg'),
                  ('order.cfg', b'DefaultDistributor=sub\\north.cfg\r\n', 5, 'error: DefaultDistributor: a single "\\" between names'),
                  ('weber.cfg', b'DistributorEmail=orders\r\n', 5, 'error: DistributorEmail: "orders" lacks "|"')]
        for name, line, number, text in broken:
            shutil.rmtree(out)
            os.makedirs(out)
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(files[name] + line)
            r = packager('--check-order', folder, '--out', out)
            self.assertEqual(r.returncode, 1, line)
            self.assertIn(('%s:%d: %s' % (os.path.join(folder, name), number, text)).encode('utf-8'), r.stderr, line)
            self.assertIn(b'nothing written', r.stderr)
            self.assertEqual(listing(out), {}, line)
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(files[name])
        # A warning passes, and fails under --strict.
        with open(os.path.join(folder, 'weber.cfg'), 'wb') as f:
            f.write(files['weber.cfg'].replace(b'Currency=CHF\r\n', b''))
        self.assertEqual(packager('--check-order', folder).returncode, 0)
        self.assertEqual(packager('--strict', '--check-order', folder).returncode, 1)
        self.assertEqual(packager('--check-order', os.path.join(self.work, 'none')).returncode, 3)
        self.assertEqual(packager('--check-order', folder, '--product', folder).returncode, 2)

    @unittest.skipUnless(SAMPLE and os.path.isdir(SAMPLE or ''), 'no sample product in this tree')
    def test_sample_order_passes(self):
        r = packager('--strict', '--check-order', os.path.join(SAMPLE, '..', 'order'))
        self.assertEqual((r.returncode, r.stderr), (0, b''))


def extended_time(extra):
    """The modification time of the extended-timestamp field (0x5455), or None."""
    i = 0
    while i + 4 <= len(extra):
        tag, size = struct.unpack('<HH', extra[i:i + 4])
        if tag == 0x5455 and size >= 5 and extra[i + 4] & 1:
            return struct.unpack('<I', extra[i + 5:i + 9])[0]
        i += 4 + size
    return None


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]], verbosity=1)
