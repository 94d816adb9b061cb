#!/usr/bin/env python3
"""The layer check over the real tree, and over small trees with includes that point the
wrong way."""
import importlib.util
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
loader_spec = importlib.util.spec_from_file_location('checklayers', os.path.join(ROOT, 'tools', 'check-layers.py'))
checklayers = importlib.util.module_from_spec(loader_spec)
loader_spec.loader.exec_module(checklayers)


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
            ('corvid/ui/windows.cpp', '#include "setup/install/install.h"\n', 'corvid/ui/windows.cpp:1: corvid/ui may not include'),
            ('service/controller.cpp', '#include "setup/main.h"\n', 'service/controller.cpp:1: service may not include'),
            ('setup/core/ordercfg.cpp', '#include "setup/install/install.h"\n', 'setup/core/ordercfg.cpp:1: setup/core may not include'),
            # setup's modes stay apart; the engine knows no page
            ('setup/order/orderpages.cpp', '#include "setup/install/install.h"\n', 'setup/order/orderpages.cpp:1: setup/order may not include'),
            ('setup/order/order.cpp', '#include "setup/uninstall/uninstall.h"\n', 'setup/order/order.cpp:1: setup/order may not include'),
            ('setup/install/installcopy.cpp', '#include "setup/uninstall/uninstallremoval.h"\n', 'setup/install/installcopy.cpp:1: setup/install may not include'),
            ('setup/install/install.cpp', '#include "setup/order/order.h"\n', 'setup/install/install.cpp:1: setup/install may not include'),
            ('setup/uninstall/uninstall.cpp', '#include "setup/install/installrun.h"\n', 'setup/uninstall/uninstall.cpp:1: setup/uninstall may not include'),
            ('setup/shared/setupdialog.cpp', '#include "setup/install/install.h"\n', 'setup/shared/setupdialog.cpp:1: setup/shared may not include'),
            ('setup/registration/registration_win.cpp', '#include "setup/install/installrun.h"\n', 'setup/registration/registration_win.cpp:1: setup/registration may not include'),
            ('setup/registration/registration.cpp', '#include "corvid/os/registry.h"\n', 'setup/registration/registration.cpp:1: portable file includes Windows-only'),
            ('setup/registration/registration_win.cpp', '#include "corvid/os/registry.h"\n', None),
            ('setup/archive/unzipper.cpp', '#include "setup/shared/setup.h"\n', 'setup/archive/unzipper.cpp:1: setup/archive may not include'),
            ('setup/archive/unzipper.cpp', '#include "corvid/ui/winmisc.h"\n', 'setup/archive/unzipper.cpp:1: portable file includes Windows-only'),
            ('setup/core/setupcfg.cpp', '#include "setup/shared/setup.h"\n', 'setup/core/setupcfg.cpp:1: setup/core may not include'),
            ('setup/unattended/unattended.cpp', '#include "setup/install/installrun.h"\n#include "setup/uninstall/uninstall.h"\n', None),
            ('setup/main.cpp', '#include "setup/order/order.h"\n#include "setup/unattended/unattended.h"\n', None),
            ('corvid/net/ringbuffers.cpp', '#include "corvid/os/osys.h"\n', 'corvid/net/ringbuffers.cpp:1: portable file includes Windows-only'),
            ('corvid/net/tcpio_win.cpp', '#include "corvid/os/osys.h"\n', None),
            ('corvid/ui/windows.cpp', '#include "corvid/base/strings.h"\n#include <windows.h>\n', None),
            ('tests/unit/x.cpp', '#include "setup/install/install.h"\n', None),
        ]
        for path, text, fault in cases:
            with self.subTest(path=path, text=text):
                faults = checklayers.check(tree({path: text}))
                if fault is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertTrue(faults[0].startswith(fault), faults[0])

    def test_modules_of_one_folder_may_not_include_each_other_in_a_circle(self):
        base = {
            'corvid/base/arvex.cpp': '#include "corvid/base/clock.h"\n',
            'corvid/base/clock.h': '#include "corvid/base/strings.h"\n',
            'corvid/base/strings.cpp': '#include "corvid/base/arvex.h"\n#include "corvid/base/lock.h"\n',
            'corvid/base/lock_win.cpp': '#include "corvid/base/arvex.h"\n',
        }
        cases = [
            # (files, expected faults)
            ({'corvid/ui/windows.cpp': '#include "corvid/ui/winhelp.h"\n',
              'corvid/ui/winhelp.cpp': '#include "corvid/ui/windows.h"\n'},
             ['corvid/ui: modules include each other in a circle: windows, winhelp']),
            # a module's _win and _posix sides and its header are one module
            ({'corvid/frame/app_win.cpp': '#include "corvid/frame/appsys.h"\n',
              'corvid/frame/appsys_posix.cpp': '#include "corvid/frame/app.h"\n',
              'corvid/frame/app.cpp': '#include "corvid/frame/app.h"\n'},
             ['corvid/frame: modules include each other in a circle: app, appsys']),
            ({'service/a.cpp': '#include "service/b.h"\n', 'service/b.cpp': '#include "service/c.h"\n',
              'service/c.h': '#include "service/a.h"\n', 'service/d.cpp': '#include "service/a.h"\n'},
             ['service: modules include each other in a circle: a, b, c']),
            ({'service/a.cpp': '#include "service/b.h"\n', 'service/b.cpp': '#include "corvid/base/strings.h"\n'},
             []),
            # the log, strings, the lock and the clock: the one circle allowed
            (base, []),
            (dict(base, **{'corvid/base/dynarray.cpp': '#include "corvid/base/strings.h"\n',
                           'corvid/base/lock.h': '#include "corvid/base/dynarray.h"\n'}),
             ['corvid/base: modules include each other in a circle: arvex, clock, dynarray, lock, strings']),
            ({'corvid/base/arvex.cpp': '#include "corvid/base/strings.h"\n',
              'corvid/base/strings.cpp': '#include "corvid/base/arvex.h"\n',
              'corvid/base/dynarray.cpp': '#include "corvid/base/stringarray.h"\n',
              'corvid/base/stringarray.cpp': '#include "corvid/base/dynarray.h"\n'},
             ['corvid/base: modules include each other in a circle: arvex, strings',
              'corvid/base: modules include each other in a circle: dynarray, stringarray']),
        ]
        for files, expected in cases:
            with self.subTest(files=sorted(files)):
                self.assertEqual(checklayers.check(tree(files)), expected)


if __name__ == '__main__':
    unittest.main()
