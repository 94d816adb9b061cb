#!/usr/bin/env python3
"""Builds the resource scripts of the language libraries.

Every language has one keyed text table (texts/<language>.txt, UTF-8); the dialog
layouts (layouts/*.rc) exist once and name their texts as @key. The tool checks that
the four tables agree, then writes one resource script per language, in that
language's Windows code page.

Text table lines:  KEY  TEXT
  KEY is a number (a string-table text) or number.name (a text used only by a layout).
  TEXT may be wrapped in double quotes to keep blanks at its ends; \\n \\r \\t \\" \\\\
  are escapes. Empty lines and lines starting with # are ignored.

  langtool.py check    --texts DIR [--layouts DIR]
  langtool.py generate --texts DIR [--layouts DIR] --out DIR
"""

import argparse
import glob
import os
import re
import sys

# name: (code page, primary language, sublanguage)
LANGUAGES = {
    "english": (1252, 9, 1),
    "german": (1252, 7, 1),
    "french": (1252, 12, 1),
    "hungarian": (1250, 14, 1),
}

# No leading zero: the resource compiler would read the number as octal.
KEY_RE = re.compile(r"^[1-9][0-9]*(\.[0-9A-Za-z_]+)?$")
MAX_ID = 65535
# The program loads a string-table text into 256 bytes: a longer one would be cut.
MAX_STRING = 255
LAYOUT_REF_RE = re.compile(r"@([0-9]+(?:\.[0-9A-Za-z_]+)?)")
PRINTF_RE = re.compile(r"%(?:%|[-+ #0]*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|h|ll|l|L|I64|z|j|t)?[diouxXcsSpeEfgGn])")
DOLLAR_RE = re.compile(r"\$[A-Z][A-Z0-9_]*")
# What a native reader expects of the printed text, by language.
TYPOGRAPHY = {
    # French sets a no-break space (0xA0 in code page 1252) before : ; ? ! and inside « ».
    "french": [(re.compile(r"[ \t][:;?!]|« | »"), "needs a no-break space, not a blank, before : ; ? ! and inside « »"),
               (re.compile(r"[^\s\u00a0:/][;?!]|\w[»]|«\w"), "needs a no-break space before ; ? ! and inside « »")],
    # "a" or "az" is chosen at run time by the first sound of the name that follows, so
    # "a(z)" stands only right before a place-holder.
    "hungarian": [(re.compile(r"\b[aA]\(z\) (?!\$[A-Z]|%s)"), "has \"a(z)\" before a fixed word; write \"a\" or \"az\"")],
}
TEMPLATE_RE = re.compile(r"^([0-9]+)\s+DIALOGEX\b", re.M)
# The wizard frame: its buttons share the window with every page.
FRAME_TEMPLATE = 10702
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\"}


class LangError(Exception):
    pass


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            if i + 1 >= len(text) or text[i + 1] not in ESCAPES:
                raise LangError("%s: unknown escape in %r" % (where, text))
            out.append(ESCAPES[text[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def parse_table(path):
    """Returns {key: text} of one table; errors name file and line."""
    table = {}
    # utf-8-sig: editors that save UTF-8 with a byte-order mark are fine too.
    with open(path, encoding="utf-8-sig") as f:
        try:
            lines = f.readlines()
        except UnicodeDecodeError as e:
            raise LangError("%s: not UTF-8 (byte 0x%02x at offset %d); save the table as UTF-8"
                            % (path, e.object[e.start], e.start))
        for lineno, line in enumerate(lines, 1):
            line = line.rstrip("\r\n")
            where = "%s:%d" % (path, lineno)
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            parts = line.split(None, 1)
            key = parts[0]
            if not KEY_RE.match(key) or int(key.partition(".")[0]) > MAX_ID:
                raise LangError("%s: bad key %r (a number from 1 to %d, no leading zero, "
                                "and an optional .name)" % (where, key, MAX_ID))
            raw = parts[1].strip() if len(parts) > 1 else ""
            if len(raw) >= 2 and raw.startswith('"') and raw.endswith('"'):
                raw = raw[1:-1]
            if key in table:
                raise LangError("%s: key %s given twice" % (where, key))
            table[key] = unescape(raw, where)
    return table


def placeholders(text):
    """printf conversions in order, $NAMES as a sorted list, and the "|" field count."""
    conversions = [m for m in PRINTF_RE.findall(text) if m != "%%"]
    names = sorted(DOLLAR_RE.findall(text))
    return conversions, names, text.count("|") + 1


def stray_percents(text):
    """How many "%" start no conversion: as a format such a text reads past its arguments."""
    return PRINTF_RE.sub("", text).count("%")


def load_tables(textdir):
    """One table per language: texts/<language>.txt and each area's texts/<area>/<language>.txt."""
    tables = {}
    for lang in LANGUAGES:
        path = os.path.join(textdir, lang + ".txt")
        if not os.path.exists(path):
            raise LangError("%s: missing text table" % path)
        table = parse_table(path)
        for area in sorted(glob.glob(os.path.join(textdir, "*", lang + ".txt"))):
            for key, text in parse_table(area).items():
                if key in table:
                    raise LangError("%s: key %s given twice (also in another table of %s)" % (area, key, lang))
                table[key] = text
        tables[lang] = table
    return tables


def load_layouts(layoutdir):
    layouts = []
    if layoutdir:
        for path in sorted(glob.glob(os.path.join(layoutdir, "*.rc"))):
            with open(path, encoding="utf-8") as f:
                layouts.append((path, f.read()))
    return layouts


def check(tables, layouts):
    """Every problem found, as a list of lines; empty when the tables agree."""
    problems = []
    keys = set()
    for table in tables.values():
        keys.update(table)
    reference = "english"
    for key in sorted(keys, key=sort_key):
        missing = [lang for lang in LANGUAGES if key not in tables[lang]]
        if missing:
            problems.append("text %s missing in %s" % (key, ", ".join(missing)))
            continue
        want = placeholders(tables[reference][key])
        for lang in LANGUAGES:
            text = tables[lang][key]
            got = placeholders(text)
            if got[0] != want[0]:
                problems.append("text %s: %s has conversions %s, %s has %s"
                                % (key, lang, got[0], reference, want[0]))
            if got[1] != want[1]:
                problems.append("text %s: %s has placeholders %s, %s has %s"
                                % (key, lang, got[1], reference, want[1]))
            if got[2] != want[2]:
                problems.append("text %s: %s has %d \"|\" fields, %s has %d"
                                % (key, lang, got[2], reference, want[2]))
            stray, want_stray = stray_percents(text), stray_percents(tables[reference][key])
            if stray != want_stray:
                problems.append("text %s: %s has %d \"%%\" of no conversion (write \"%%%%\"), %s has %d"
                                % (key, lang, stray, reference, want_stray))
            for pattern, rule in TYPOGRAPHY.get(lang, ()):
                if pattern.search(text):
                    problems.append("text %s: %s %s: %r" % (key, lang, rule, text))
            codepage = LANGUAGES[lang][0]
            try:
                size = len(text.encode("cp%d" % codepage))
                if "." not in key and size > MAX_STRING:
                    problems.append("text %s: %s has %d bytes; the program reads at most %d of a text"
                                    % (key, lang, size, MAX_STRING))
            except UnicodeEncodeError as e:
                problems.append("text %s: %s has %r, not in code page %d"
                                % (key, lang, text[e.start:e.end], codepage))
    problems += access_key_clashes(tables, layouts, keys)
    for path, body in layouts:
        for ref in LAYOUT_REF_RE.findall(body):
            if ref not in keys:
                problems.append("%s: text @%s is in no table" % (path, ref))
        try:
            body.encode("ascii")
        except UnicodeEncodeError:
            problems.append("%s: a layout holds no text of its own; move it to the tables" % path)
    return problems


def mnemonic(text):
    """The letter after a lone "&", lower case, or None ("&&" is a literal "&")."""
    i = 0
    while i < len(text) - 1:
        if text[i] == "&":
            if text[i + 1] != "&":
                return text[i + 1].lower()
            i += 1
        i += 1
    return None


def dialogs(layouts):
    """(path, template, is a page of the wizard frame, keys that land on its controls).

    A comment that names a key (for example "Next reads @3301 here") counts: the text that
    the program puts on a control at run time needs its own letter as much as the layout's.
    """
    found = []
    for path, body in layouts:
        match = TEMPLATE_RE.search(body)
        if not match:
            continue
        style = " ".join(line for line in body.splitlines() if line.strip().startswith("STYLE"))
        refs = [ref for line in body.splitlines() if not line.strip().startswith("CAPTION")
                for ref in LAYOUT_REF_RE.findall(line)]
        found.append((path, int(match.group(1)), "WS_CHILD" in style, refs))
    return found


def access_key_clashes(tables, layouts, keys):
    """A letter used twice in one window only moves the focus between the two controls,
    so every page, together with the frame's Back/Next/Cancel, uses each letter once."""
    problems = []
    windows = dialogs(layouts)
    frame = [refs for _, template, _, refs in windows if template == FRAME_TEMPLATE]
    frame = frame[0] if frame else []
    for path, template, is_page, refs in windows:
        together = (frame if is_page else []) + refs
        for lang in LANGUAGES:
            seen = {}
            for key in together:
                if key not in keys or key not in tables[lang]:
                    continue
                letter = mnemonic(tables[lang][key])
                if letter is None:
                    continue
                if letter in seen and seen[letter] != key:
                    problems.append("%s: %s uses the access key \"%s\" twice: %s %r and %s %r"
                                    % (path, lang, letter, seen[letter], tables[lang][seen[letter]],
                                       key, tables[lang][key]))
                seen.setdefault(letter, key)
    return problems


def sort_key(key):
    number, _, name = key.partition(".")
    return (int(number), name)


def rc_string(text):
    out = ['"']
    for c in text:
        if c == '"':
            out.append('""')
        elif c == "\\":
            out.append("\\\\")
        elif c == "\n":
            out.append("\\n")
        elif c == "\r":
            out.append("\\r")
        elif c == "\t":
            out.append("\\t")
        else:
            out.append(c)
    out.append('"')
    return "".join(out)


def render(lang, table, layouts):
    codepage, primary, sub = LANGUAGES[lang]
    lines = [
        "// Generated by setup/lang/langtool.py from texts/%s.txt and the layouts." % lang,
        "#include <windows.h>",
        "#include <commctrl.h>",
        "#pragma code_page(%d)" % codepage,
        "LANGUAGE %d, %d" % (primary, sub),
        "",
        "STRINGTABLE",
        "BEGIN",
    ]
    for key in sorted(table, key=sort_key):
        if "." not in key:
            lines.append("    %s, %s" % (key, rc_string(table[key])))
    lines += ["END", ""]
    for path, body in layouts:
        lines.append("// " + os.path.basename(path))
        lines.append(LAYOUT_REF_RE.sub(lambda m: rc_string(table[m.group(1)]), body))
    text = "\n".join(lines) + "\n"
    return text.encode("cp%d" % codepage)


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    parser = argparse.ArgumentParser(description="Checks the text tables and writes the language resource scripts.")
    parser.add_argument("command", choices=["check", "generate"])
    parser.add_argument("--texts", required=True)
    parser.add_argument("--layouts")
    parser.add_argument("--out")
    args = parser.parse_args(argv)
    try:
        tables = load_tables(args.texts)
        layouts = load_layouts(args.layouts)
    except LangError as e:
        print("langtool: %s" % e, file=sys.stderr)
        return 1
    problems = check(tables, layouts)
    for p in problems:
        print("langtool: %s" % p, file=sys.stderr)
    if problems:
        return 1
    if args.command == "generate":
        if not args.out:
            parser.error("generate needs --out")
        os.makedirs(args.out, exist_ok=True)
        for lang in LANGUAGES:
            write_if_changed(os.path.join(args.out, "setup%s.rc" % lang), render(lang, tables[lang], layouts))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
