#!/usr/bin/python3
"""Interleaved timing of whole commands: every round runs each contender once, in an
order that rotates from round to round, each after its untimed preparation; the table
gives the median, the spread (lowest and highest) and the median's ratio to the first
contender.

Usage: benchrun.py CONTENDERS.json ROUNDS [TITLE]
CONTENDERS: [{"name": ..., "prepare": "shell", "run": "shell", "exit": 0, "size": bytes}, ...]
"""
import json
import statistics
import subprocess
import sys
import time


def sh(command):
    return subprocess.run(['bash', '-c', command], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE).returncode


def main():
    contenders = json.load(open(sys.argv[1]))
    rounds = int(sys.argv[2])
    title = sys.argv[3] if len(sys.argv) > 3 else ''
    times = {c['name']: [] for c in contenders}
    for r in range(rounds):
        order = contenders[r % len(contenders):] + contenders[:r % len(contenders)]
        for c in order:
            if c.get('prepare') and sh(c['prepare']) != 0:
                sys.exit('%s: its preparation failed' % c['name'])
            start = time.perf_counter()
            rc = sh(c['run'])
            took = time.perf_counter() - start
            if rc != c.get('exit', 0):
                sys.exit('%s: exit code %d, expected %d (%s)' % (c['name'], rc, c.get('exit', 0), c['run']))
            times[c['name']].append(took)
    base = statistics.median(times[contenders[0]['name']])
    sized = any('size' in c for c in contenders)
    if title:
        print('\n%s (%d interleaved rounds)\n' % (title, rounds))
    print('| contender | median | lowest | highest | vs %s |%s' % (contenders[0]['name'], ' shipped bytes |' if sized else ''))
    print('|---|---|---|---|---|%s' % ('---|' if sized else ''))
    for c in contenders:
        t = times[c['name']]
        m = statistics.median(t)
        size = ' %s |' % format(c['size'], ',') if sized and 'size' in c else (' |' if sized else '')
        print('| %s | %.0f ms | %.0f | %.0f | %.2fx |%s' % (c['name'], m * 1000, min(t) * 1000, max(t) * 1000, m / base, size))
    sys.stdout.flush()


if __name__ == '__main__':
    main()
