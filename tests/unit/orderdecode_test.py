"""orderdecode on mails made from our own envelopes: the order text comes out of every
form the mail takes, and each fault has its own message and exit code."""
import argparse
import os
import subprocess
import sys

parser = argparse.ArgumentParser()
parser.add_argument('--run', default=None, help='emulator for the programs (wine)')
parser.add_argument('sample')
parser.add_argument('decoder')
parser.add_argument('work')
args = parser.parse_args()
prefix = [args.run] if args.run else []
os.makedirs(args.work, exist_ok=True)
# Wine sees the work folder through its Z: drive, by the same absolute path.
subprocess.run(prefix + [args.sample, args.work], check=True)


def path(name):
    return os.path.join(args.work, name)


def decode(*options, stdin=None):
    r = subprocess.run(prefix + [args.decoder, *options], input=stdin, capture_output=True)
    return r.returncode, r.stdout, r.stderr.decode('utf-8', 'replace')


with open(path('body.txt'), 'rb') as f:
    body = f.read()
failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f'{what}: got {got!r}, expected {expected!r}')


for name in ('order.eml', 'plain.eml', 'attached.eml', 'mbox.eml', 'order.skf'):
    code, out, err = decode(path(name))
    check(f'{name} exit', code, 0)
    check(f'{name} text', out, body)

with open(path('order.eml'), 'rb') as f:
    code, out, err = decode('-', stdin=f.read())
check('stdin exit', code, 0)
check('stdin text', out, body)

code, out, err = decode(path('mismatch.eml'))
check('mismatch exit', code, 0)
check('mismatch text', out, body)
if 'different texts' not in err:
    failures.append(f'mismatch: no warning in {err!r}')

out_file = path('decoded.txt')
if os.path.exists(out_file):
    os.remove(out_file)
code, out, err = decode('-o', out_file, path('order.skf'))
check('-o exit', code, 0)
check('-o stdout', out, b'')
with open(out_file, 'rb') as f:
    check('-o file', f.read(), body)

key_file = path('wrong.key')
with open(key_file, 'w') as f:
    f.write('Corvid08\n')
cases = [
    (['--key', 'Corvid08', path('order.eml')], 4, 'key does not fit'),
    (['--key-file', key_file, path('order.skf')], 4, 'key does not fit'),
    (['--key', '', path('order.skf')], 4, 'key is unusable'),
    ([path('damaged.skf')], 3, 'damaged'),
    ([path('damaged.eml')], 3, 'damaged'),
    ([path('noenvelope.eml')], 2, 'no encrypted envelope'),
    ([path('missing.eml')], 1, 'cannot read'),
    (['--bogus'], 1, 'unexpected argument'),
]
for options, expected_code, message in cases:
    code, out, err = decode(*options)
    check(f'{options} exit', code, expected_code)
    check(f'{options} stdout', out, b'')
    if message not in err:
        failures.append(f'{options}: message {err!r} lacks {message!r}')

code, out, err = decode('--help')
check('--help exit', code, 0)
for needle in (b'Exit codes', b'order.skf', b'--key'):
    if needle not in out:
        failures.append(f'--help lacks {needle!r}')

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
