#!/usr/bin/env python3
"""Checks that every #include "..." of the project points down the layers of docs/map.md,
and that the modules of one folder do not include each other in a circle.

Usage: check-layers.py [ROOT]   (ROOT defaults to the repository top)
Prints each include that points the wrong way as FILE:LINE, and each circle of modules,
and exits 1 when there is one.
"""
import os
import re
import sys

# Folders from the bottom up; a folder may include its own headers and those of the
# folders it lists. Folders not named here (tests, tools) may include anything.
CORVID = ['corvid/base', 'corvid/frame', 'corvid/os', 'corvid/ui', 'corvid/net']
LAYERS = {
    'corvid/base': [],
    'corvid/frame': ['corvid/base'],
    'corvid/os': ['corvid/base', 'corvid/frame'],
    'corvid/ui': ['corvid/base', 'corvid/frame', 'corvid/os'],
    'corvid/net': ['corvid/base', 'corvid/frame', 'corvid/os', 'corvid/ui'],
    # setup by mode. The engine (shared) knows no page and no mode; the order form never
    # includes the installer or the uninstaller, the installer never the uninstaller or
    # the order form; only the quiet front end and the entry see several modes.
    'setup/core': CORVID,
    'setup/archive': CORVID + ['setup/core'],
    'setup/shared': CORVID + ['setup/core'],
    'setup/registration': CORVID + ['setup/core'],
    'setup/install': CORVID + ['setup/core', 'setup/archive', 'setup/shared', 'setup/registration'],
    'setup/uninstall': CORVID + ['setup/core', 'setup/shared', 'setup/registration'],
    'setup/order': CORVID + ['setup/core', 'setup/shared'],
    'setup/unattended': CORVID + ['setup/core', 'setup/archive', 'setup/shared', 'setup/registration',
                                  'setup/install', 'setup/uninstall'],
    'setup/lang': [],
    'setup': CORVID + ['setup/core', 'setup/archive', 'setup/shared', 'setup/registration',
                       'setup/install', 'setup/uninstall', 'setup/order', 'setup/unattended'],
    'service': ['corvid/base', 'corvid/frame', 'corvid/os', 'corvid/ui'],
}
# Folders whose plain files build natively too: they may use a Windows-only layer only
# from a file whose name ends in _win.
PORTABLE = {'corvid/base', 'corvid/frame', 'corvid/net', 'setup/core', 'setup/archive', 'setup/registration'}
WINDOWS_ONLY = {'corvid/os', 'corvid/ui', 'setup/shared', 'setup/install',
                'setup/uninstall', 'setup/order', 'setup/unattended', 'setup', 'service'}

# The log, STRING, the lock and the clock lean on each other (a failed condition is
# reported through the log, the log formats STRINGs, the string pool is locked): the one
# circle allowed, and only with exactly these members.
ALLOWED_CYCLES = {('corvid/base', frozenset({'arvex', 'strings', 'lock', 'clock'}))}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE = re.compile(r'\.(c|cpp|h|rc)$')


def layer_of(path):
    best = None
    for name in LAYERS:
        if path == name or path.startswith(name + '/'):
            if best is None or len(name) > len(best):
                best = name
    return best


def module_of(path):
    """Folder and module of a file: the stem without its _win or _posix side."""
    folder, name = path.rsplit('/', 1)
    stem = os.path.splitext(name)[0]
    for side in ('_win', '_posix'):
        if stem.endswith(side):
            stem = stem[:-len(side)]
    return folder, stem


def cycles(edges):
    """The circles (strongly connected sets of more than one module) of a folder's
    include graph, each as a sorted list."""
    index, low, stack, on, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


def check(root):
    faults = []
    graph = {}
    for top in ('corvid', 'setup', 'service'):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for f in sorted(files):
                if not SOURCE.search(f):
                    continue
                path = os.path.relpath(os.path.join(folder, f), root).replace(os.sep, '/')
                own = layer_of(path)
                if own is None:
                    continue
                stem = os.path.splitext(f)[0]
                with open(os.path.join(root, path), encoding='latin-1') as fh:
                    for number, line in enumerate(fh, 1):
                        m = INCLUDE.match(line)
                        if not m or '/' not in m.group(1):
                            continue
                        home, module = module_of(path)
                        thome, tmodule = module_of(m.group(1))
                        if thome == home and tmodule != module:
                            graph.setdefault(home, {}).setdefault(module, set()).add(tmodule)
                        target = layer_of(m.group(1))
                        if target is None or target == own:
                            continue
                        if target not in LAYERS[own]:
                            faults.append('%s:%d: %s may not include %s' % (path, number, own, m.group(1)))
                        elif own in PORTABLE and target in WINDOWS_ONLY and not stem.endswith('_win'):
                            faults.append('%s:%d: portable file includes Windows-only %s' % (path, number, m.group(1)))
    for folder in sorted(graph):
        for group in cycles(graph[folder]):
            if (folder, frozenset(group)) not in ALLOWED_CYCLES:
                faults.append('%s: modules include each other in a circle: %s' % (folder, ', '.join(group)))
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    faults = check(root)
    for f in faults:
        print(f)
    if faults:
        return 1
    print('layers: every include points down, no modules in a circle')
    return 0


if __name__ == '__main__':
    sys.exit(main())
