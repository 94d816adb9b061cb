#!/usr/bin/env python3
"""The layer check over the real tree, and over small trees with includes that point the
wrong way."""
import importlib.util
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
spec = importlib.util.spec_from_file_location('checklayers', os.path.join(ROOT, 'tools', 'check-layers.py'))
checklayers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(checklayers)


def tree(files):
    root = tempfile.mkdtemp()
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w') as f:
            f.write(text)
    return root


class LayerCheck(unittest.TestCase):
    def test_the_real_tree_points_down(self):
        self.assertEqual(checklayers.check(ROOT), [])

    def test_wrong_includes_are_named_with_file_and_line(self):
        cases = [
            # (file, its text, expected fault or None)
            ('corvid/base/strings.cpp', '#include "corvid/ui/windows.h"\n', 'corvid/base/strings.cpp:1: corvid/base may not include'),
            ('corvid/os/registry.cpp', '// x\n#include "corvid/ui/winmisc.h"\n', 'corvid/os/registry.cpp:2: corvid/os may not include'),
            ('corvid/ui/windows.cpp', '#include "setup/install.h"\n', 'corvid/ui/windows.cpp:1: corvid/ui may not include'),
            ('service/controller.cpp', '#include "setup/main.h"\n', 'service/controller.cpp:1: service may not include'),
            ('setup/core/ordercfg.cpp', '#include "setup/install.h"\n', 'setup/core/ordercfg.cpp:1: setup/core may not include'),
            ('corvid/net/ringbuffers.cpp', '#include "corvid/os/osys.h"\n', 'corvid/net/ringbuffers.cpp:1: portable file includes Windows-only'),
            ('corvid/net/tcpio_win.cpp', '#include "corvid/os/osys.h"\n', None),
            ('corvid/ui/windows.cpp', '#include "corvid/base/strings.h"\n#include <windows.h>\n', None),
            ('tests/unit/x.cpp', '#include "setup/install.h"\n', None),
        ]
        for path, text, fault in cases:
            with self.subTest(path=path, text=text):
                faults = checklayers.check(tree({path: text}))
                if fault is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertTrue(faults[0].startswith(fault), faults[0])


if __name__ == '__main__':
    unittest.main()
