"""The language tool: agreement checks between the four text tables and the scripts it writes."""

import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "setup", "lang"))
import langtool  # noqa: E402

GOOD = {
    "english": {"10001": "Setup", "2900": "Install $PROGRAM to %s?|Yes|No", "2001.caption": "Welcome"},
    "german": {"10001": "Installation", "2900": "$PROGRAM nach %s installieren?|Ja|Nein", "2001.caption": "Willkommen"},
    "french": {"10001": "Installation", "2900": "Installer $PROGRAM dans %s\u00a0?|Oui|Non", "2001.caption": "Bienvenue"},
    "hungarian": {"10001": "Telepítő", "2900": "Telepíti a(z) $PROGRAM programot ide: %s?|Igen|Nem",
                  "2001.caption": "Üdvözöljük"},
}


def with_change(lang, key, text):
    tables = {l: dict(t) for l, t in GOOD.items()}
    if text is None:
        del tables[lang][key]
    else:
        tables[lang][key] = text
    return tables


class CheckTest(unittest.TestCase):
    def test_agreeing_tables_pass(self):
        self.assertEqual(langtool.check(GOOD, [("d.rc", "CAPTION @2001.caption\nLTEXT @10001, 1, 2, 3, 4, 5")]), [])

    def test_disagreements_are_found(self):
        cases = [
            ("missing text", with_change("french", "2900", None), "missing in french"),
            ("other conversion", with_change("german", "2900", "$PROGRAM nach %d|Ja|Nein"), "conversions"),
            ("conversion lost", with_change("german", "2900", "$PROGRAM installieren?|Ja|Nein"), "conversions"),
            ("$PROG for $PROGRAM", with_change("hungarian", "2900", "$PROG ide: %s?|Igen|Nem"), "placeholders"),
            ("placeholder added", with_change("french", "10001", "Installation de $PROGRAM"), "placeholders"),
            ("field lost", with_change("german", "2900", "$PROGRAM nach %s installieren?|Ja"), "fields"),
            ("lone percent", with_change("german", "2900", "$PROGRAM nach %s (100%)?|Ja|Nein"), "of no conversion"),
            ("not in cp1252", with_change("german", "10001", "Telepítő"), "code page 1252"),
            ("longer than the program reads", with_change("french", "10001", "é" * 256), "256 bytes"),
        ]
        for name, tables, expected in cases:
            with self.subTest(name):
                problems = langtool.check(tables, [])
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(expected, problems[0])

    def test_order_of_conversions_counts_but_not_of_names(self):
        tables = with_change("english", "2900", "%s %d $A $B")
        for lang in ("german", "french", "hungarian"):
            tables[lang]["2900"] = "%s %d $B $A"
        self.assertEqual(langtool.check(tables, []), [])
        tables["german"]["2900"] = "%d %s $B $A"
        self.assertEqual(len(langtool.check(tables, [])), 1)

    def test_literal_percent_is_no_conversion(self):
        tables = with_change("english", "10001", "100%% done")
        for lang in ("german", "french", "hungarian"):
            tables[lang]["10001"] = "fertig"
        self.assertEqual(langtool.check(tables, []), [])

    def test_layout_problems(self):
        cases = [
            ("unknown text", "CAPTION @2001.title", "@2001.title is in no table"),
            ("own text", 'CAPTION "Grüße"', "holds no text of its own"),
        ]
        for name, body, expected in cases:
            with self.subTest(name):
                problems = langtool.check(GOOD, [("d.rc", body)])
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(expected, problems[0])


class TableFileTest(unittest.TestCase):
    def parse(self, body):
        with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt", delete=False) as f:
            f.write(body)
        try:
            return langtool.parse_table(f.name)
        finally:
            os.unlink(f.name)

    def test_lines(self):
        table = self.parse('# comment\n\n10001 Setup\n2900 "  two\\tcells\\n"\n2901 say \\"hi\\" \\\\\n2001.caption Welcome here\n')
        self.assertEqual(table, {"10001": "Setup", "2900": "  two\tcells\n", "2901": 'say "hi" \\',
                                 "2001.caption": "Welcome here"})

    def test_errors(self):
        cases = [("twice", "1 a\n1 b\n"), ("bad key", "x1 a\n"), ("bad escape", "1 a\\q\n"),
                 ("leading zero, octal to the resource compiler", "02900 a\n"), ("zero", "0 a\n"),
                 ("beyond a resource number", "65536 a\n")]
        for name, body in cases:
            with self.subTest(name):
                with self.assertRaises(langtool.LangError):
                    self.parse(body)

    def test_byte_order_mark_and_other_encodings(self):
        self.assertEqual(self.parse("\ufeff10001 Setup\n"), {"10001": "Setup"})
        with tempfile.NamedTemporaryFile("wb", suffix=".txt", delete=False) as f:
            f.write("10001 Telepítő\n".encode("cp1250"))
        try:
            with self.assertRaisesRegex(langtool.LangError, "not UTF-8"):
                langtool.parse_table(f.name)
        finally:
            os.unlink(f.name)


class RenderTest(unittest.TestCase):
    def test_script_in_code_page_with_language(self):
        data = langtool.render("hungarian", {"10001": 'Telepítő "x"\t\\', "2001.caption": "Üdv"},
                               [("layouts/d.rc", "CAPTION @2001.caption")])
        self.assertIn(b"#pragma code_page(1250)", data)
        self.assertIn(b"LANGUAGE 14, 1", data)
        self.assertIn(b'10001, "Telep\xedt\xf5 ""x""\\t\\\\"', data)
        self.assertIn(b'CAPTION "\xdcdv"', data)
        self.assertNotIn(b"2001.caption,", data)

    def test_german_in_1252(self):
        data = langtool.render("german", {"10001": "Schließen"}, [])
        self.assertIn(b"#pragma code_page(1252)", data)
        self.assertIn(b"LANGUAGE 7, 1", data)
        self.assertIn(b'"Schlie\xdfen"', data)

    def test_area_tables_join_their_language(self):
        d = tempfile.mkdtemp()
        os.makedirs(os.path.join(d, "mail"))
        for lang in langtool.LANGUAGES:
            with open(os.path.join(d, lang + ".txt"), "w") as f:
                f.write("10001 Setup\n")
            with open(os.path.join(d, "mail", lang + ".txt"), "w") as f:
                f.write("2090.caption Mail\n")
        tables = langtool.load_tables(d)
        self.assertEqual(tables["french"], {"10001": "Setup", "2090.caption": "Mail"})
        with open(os.path.join(d, "mail", "german.txt"), "a") as f:
            f.write("10001 Again\n")
        with self.assertRaisesRegex(langtool.LangError, r"mail/german.txt: key 10001 given twice"):
            langtool.load_tables(d)

    def test_repository_tables_agree(self):
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "setup", "lang")
        tables = langtool.load_tables(os.path.join(root, "texts"))
        self.assertEqual(langtool.check(tables, langtool.load_layouts(os.path.join(root, "layouts"))), [])
        self.assertTrue(all("10001" in t for t in tables.values()))


FRAME = ("f.rc", "10702 DIALOGEX 0, 0, 1, 1\nSTYLE WS_POPUP\nCAPTION @10702.caption\nBEGIN\n"
         "PUSHBUTTON @10702.back, 1\nPUSHBUTTON @10702.next, 2\nEND\n")


def keyed(texts):
    """Four tables holding the same texts, with the frame's."""
    base = {"10702.caption": "&Setup", "10702.back": "< &Back", "10702.next": "&Next >"}
    base.update(texts)
    return {lang: dict(base) for lang in langtool.LANGUAGES}


def page(body, style="DS_CONTROL | WS_CHILD"):
    return ("p.rc", "2005 DIALOGEX 0, 0, 1, 1\nSTYLE %s\nBEGIN\n%s\nEND\n" % (style, body))


class AccessKeyTest(unittest.TestCase):
    # A letter used twice in one window only moves the focus between the two controls
    # instead of pressing either.
    def test_clashes(self):
        cases = [
            ("page against the frame's Next", {"2005.1": "&No entries"}, page("RADIO @2005.1, 1"), "\"n\""),
            ("two controls of a page", {"2005.1": "&Zone", "2005.2": "&zip"},
             page("LTEXT @2005.1, 1\nLTEXT @2005.2, 2"), "\"z\""),
            ("a text the program sets at run time", {"3301": "&Uninstall", "2005.1": "&User"},
             page("// Next reads @3301 here.\nLTEXT @2005.1, 1"), "\"u\""),
            ("a letter with an accent", {"2005.1": "&Überweisung", "2005.2": "&über"},
             page("LTEXT @2005.1, 1\nLTEXT @2005.2, 2"), "\"ü\""),
        ]
        for name, texts, layout, letter in cases:
            with self.subTest(name):
                problems = langtool.check(keyed(texts), [FRAME, layout])
                self.assertEqual(len(problems), 4, problems)
                self.assertTrue(all(letter in p and "p.rc" in p for p in problems), problems)

    def test_what_may_share_a_letter(self):
        cases = [
            ("own window, not in the frame", {"2005.1": "&Next one"}, page("LTEXT @2005.1, 1", "WS_POPUP")),
            ("the caption", {"2005.caption": "&Nothing"}, page("CAPTION @2005.caption")),
            ("a literal ampersand", {"2005.1": "Fish && &chips"}, page("LTEXT @2005.1, 1")),
            ("one text used twice", {"2005.1": "&Keep"}, page("LTEXT @2005.1, 1\nLTEXT @2005.1, 2")),
        ]
        for name, texts, layout in cases:
            with self.subTest(name):
                self.assertEqual(langtool.check(keyed(texts), [FRAME, layout]), [])

    def test_every_dialog_of_the_libraries_is_checked(self):
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "setup", "lang")
        layouts = langtool.load_layouts(os.path.join(root, "layouts"))
        found = {template: is_page for _, template, is_page, _ in langtool.dialogs(layouts)}
        self.assertEqual(len(found), len(layouts))
        for template in (2001, 2003, 2005, 2009, 2013, 2014, 2015, 2041, 2047, 2051):
            self.assertTrue(found[template], template)
        self.assertFalse(found[2090])
        self.assertFalse(found[10702])
        tables = langtool.load_tables(os.path.join(root, "texts"))
        self.assertEqual(langtool.access_key_clashes(tables, layouts, set(tables["english"])), [])


class TypographyTest(unittest.TestCase):
    def test_rules(self):
        nb = "\u00a0"
        cases = [
            ("french", "Continuer ?", False), ("french", "Continuer" + nb + "?", True),
            ("french", "Nom :", False), ("french", "Nom" + nb + ":", True), ("french", "Merci!", False),
            ("french", "« Envoyer »", False), ("french", "«" + nb + "Envoyer" + nb + "»", True),
            ("french", "http://x.example", True), ("french", "12:30", True),
            ("hungarian", "A(z) $PROGRAM eltávolítása", True), ("hungarian", "A(z) %s már létezik.", True),
            ("hungarian", "a(z) program", False), ("german", "Name :", True),
        ]
        for lang, text, fine in cases:
            with self.subTest(language=lang, text=text):
                tables = keyed({"2005.1": "x"})
                tables[lang]["2005.1"] = text
                problems = [p for p in langtool.check(tables, []) if "no-break" in p or "a(z)" in p]
                self.assertEqual(problems == [], fine, problems)


if __name__ == "__main__":
    unittest.main()
