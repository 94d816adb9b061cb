#!/usr/bin/python3
"""tools/pack-fil.py: the same folder gives the same archive bytes whatever the time
zone and the order files were made in; names sorted, times kept, contents exact."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

PACKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'pack-fil.py')
FILES = {'b/two.txt': b'two' * 1000, 'a.txt': b'one', 'C/deep/\u00e9t\u00e9.dat': bytes(range(256)), 'zero': b''}


def make(folder, order):
    for i, name in enumerate(order):
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(FILES[name])
        os.utime(path, (1600000000 + i * 7, 1600000000 + sorted(FILES).index(name) * 7 + 1))
    os.makedirs(os.path.join(folder, 'empty'))


def pack(folder, archive, tz):
    env = dict(os.environ, TZ=tz)
    subprocess.run([sys.executable, PACKER, folder, archive], check=True, env=env, stdout=subprocess.DEVNULL)
    with open(archive, 'rb') as f:
        return f.read()


class PackFil(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.work)

    def test_repeatable_sorted_and_exact(self):
        one, two = os.path.join(self.work, 'one'), os.path.join(self.work, 'two')
        make(one, sorted(FILES))
        make(two, sorted(FILES, reverse=True))
        first = pack(one, os.path.join(self.work, 'setup.fil'), 'UTC')
        second = pack(two, os.path.join(self.work, 'custom.fil'), 'Australia/Adelaide')
        self.assertEqual(first, second)
        with zipfile.ZipFile(os.path.join(self.work, 'setup.fil')) as z:
            names = z.namelist()
            self.assertEqual(names, sorted(list(FILES) + ['empty/'], key=lambda n: n.encode()))
            for name, data in FILES.items():
                self.assertEqual(z.read(name), data)
                self.assertEqual(z.getinfo(name).compress_type, zipfile.ZIP_DEFLATED)
        self.assertEqual(sorted(os.listdir(self.work)), ['custom.fil', 'one', 'setup.fil', 'two'])

    def test_refuses_a_missing_folder(self):
        r = subprocess.run([sys.executable, PACKER, os.path.join(self.work, 'none'), os.path.join(self.work, 'x.fil')],
                           capture_output=True, text=True)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn('is not a folder', r.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.work, 'x.fil')))


if __name__ == '__main__':
    unittest.main()
