#!/usr/bin/env python3
"""The catalog generator refuses every catalog that would give wrong or missing texts.

Each case builds a small catalog in a temporary folder (a registry and texts for the eight
languages), breaks one thing, and checks that the generator fails with a message that names the
file, the key and the fault, and writes nothing.
"""

import copy
import io
import json
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "tools", "catalog"))

import catalog_data  # noqa: E402
import generate_catalog  # noqa: E402

LANGUAGES = catalog_data.LANGUAGES

REGISTRY = [
    {"key": "commonSave", "family": "common", "args": [], "plural": None, "aliases": []},
    {"key": "commonGreeting", "family": "common", "args": [{"name": "name", "type": "text"}], "plural": None,
     "aliases": []},
    {"key": "teamPlayersCount", "family": "team", "args": [{"name": "count", "type": "int"}], "plural": "count",
     "aliases": []},
    {"key": "teamImportBody", "family": "team",
     "args": [{"name": "rosterName", "type": "text"}, {"name": "count", "type": "int"}], "plural": "count",
     "aliases": []},
    {"key": "teamMaxPhotos", "family": "team", "args": [{"name": "limit", "type": "int"}], "plural": None,
     "unusedArgs": ["limit"], "aliases": []},
    {"key": "teamRuleBody", "family": "team", "args": [], "plural": None, "aliases": []},
    {"key": "teamRuleCopy", "family": "team", "args": [], "plural": None, "sameTextAs": "teamRuleBody",
     "aliases": []},
]


def plural_block(arg, language):
    forms = {"pl": "one {1 x} few {{n} x} many {{n} x} other {{n} x}", "ja": "other {{n} x}"}
    body = forms.get(language, "one {1 x} other {{n} x}").replace("{n}", "{" + arg + "}")
    return "{" + arg + ", plural, " + body + "}"


def good_texts(language):
    return {
        "common": {"commonSave": "Save", "commonGreeting": "Hello {name}!"},
        "team": {
            "teamPlayersCount": plural_block("count", language),
            "teamImportBody": "\"{rosterName}\" with " + plural_block("count", language) + ".",
            "teamMaxPhotos": "At most 3 photos {{and braces}}",
            "teamRuleBody": "One rule.",
            "teamRuleCopy": None,
        },
    }


class CatalogCase(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.registry = copy.deepcopy(REGISTRY)
        self.texts = {lang: good_texts(lang) for lang in LANGUAGES}

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, raw_files=None):
        root = os.path.join(self.tmp.name, "catalog")
        os.makedirs(root, exist_ok=True)
        with open(os.path.join(root, "keys.json"), "w", encoding="utf-8") as f:
            json.dump(self.registry, f, ensure_ascii=False, indent=2)
        for lang, families in self.texts.items():
            os.makedirs(os.path.join(root, "texts", lang), exist_ok=True)
            for family, entries in families.items():
                with open(os.path.join(root, "texts", lang, family + ".json"), "w", encoding="utf-8") as f:
                    json.dump(entries, f, ensure_ascii=False, indent=2)
        for relative, content in (raw_files or {}).items():
            with open(os.path.join(root, relative), "w", encoding="utf-8") as f:
                f.write(content)
        return root

    def generate(self, raw_files=None):
        root = self.write(raw_files)
        out = os.path.join(self.tmp.name, "out")
        stderr = io.StringIO()
        with redirect_stderr(stderr):
            status = generate_catalog.main(["--catalog", root, "--out", out])
        return status, stderr.getvalue(), out

    def assertRefused(self, *fragments, raw_files=None):
        status, messages, out = self.generate(raw_files)
        self.assertEqual(status, 1, messages)
        for fragment in fragments:
            self.assertIn(fragment, messages)
        self.assertFalse(os.path.exists(out), "nothing may be generated from a broken catalog")


class ValidCatalog(CatalogCase):
    def test_generates_every_file(self):
        status, messages, out = self.generate()
        self.assertEqual(status, 0, messages)
        names = sorted(os.listdir(out))
        self.assertIn("AppLocalizations.h", names)
        self.assertEqual(len([n for n in names if n.startswith("AppLocalizationsTexts")]), 8)
        with open(os.path.join(out, "AppLocalizations.h"), encoding="utf-8") as f:
            header = f.read()
        self.assertIn("QString commonSave() const;", header)
        self.assertIn("QString commonGreeting(const QString& name) const;", header)
        self.assertIn("QString teamImportBody(const QString& rosterName, int count) const;", header)

    def test_a_missing_text_is_allowed_and_stored_as_no_text(self):
        self.texts["fr"]["common"]["commonSave"] = None
        status, messages, out = self.generate()
        self.assertEqual(status, 0, messages)
        with open(os.path.join(out, "AppLocalizationsTextsFr.cpp"), encoding="utf-8") as f:
            self.assertIn("{nullptr, 0}, // commonSave", f.read())

    def test_unchanged_files_are_not_rewritten(self):
        status, _, out = self.generate()
        self.assertEqual(status, 0)
        path = os.path.join(out, "AppLocalizationsTextsDe.cpp")
        os.utime(path, (1, 1))
        self.texts["en"]["common"]["commonSave"] = "Store"
        self.generate()
        self.assertEqual(os.stat(path).st_mtime, 1, "an unchanged language must keep its file")
        self.assertNotEqual(os.stat(os.path.join(out, "AppLocalizationsTextsEn.cpp")).st_mtime, 1)


class SameTexts(CatalogCase):
    def test_a_key_that_repeats_another_takes_its_text(self):
        catalog = catalog_data.load_catalog(self.write())
        self.assertEqual(catalog.errors, [])
        self.assertEqual(catalog.texts["pl"]["teamRuleCopy"], [catalog_data.Lit("One rule.")])
        self.assertNotIn("teamRuleCopy", catalog.missing("pl"))

    def test_two_written_texts_that_differ(self):
        self.texts["tr"]["team"]["teamRuleCopy"] = "Another rule."
        self.assertRefused("texts/tr/team.json: teamRuleCopy: differs from the text of 'teamRuleBody'")


class RegistryFaults(CatalogCase):
    def test_a_text_for_a_key_missing_from_the_registry(self):
        self.texts["de"]["common"]["commonLoad"] = "Laden"
        self.assertRefused("texts/de/common.json: commonLoad: the key is not in the registry")

    def test_a_registry_key_missing_from_a_language(self):
        del self.texts["tr"]["team"]["teamPlayersCount"]
        self.assertRefused("texts/tr/team.json: the key 'teamPlayersCount' is missing")

    def test_a_key_in_the_wrong_family_file(self):
        self.texts["it"]["team"]["commonSave"] = self.texts["it"]["common"].pop("commonSave")
        self.assertRefused("commonSave: belongs in common.json")

    def test_a_key_given_twice_in_one_file(self):
        raw = '{\n  "commonSave": "A",\n  "commonSave": "B",\n  "commonGreeting": "{name}"\n}\n'
        self.assertRefused("the key 'commonSave' appears twice", raw_files={"texts/es/common.json": raw})

    def test_a_plural_argument_that_is_not_an_integer(self):
        self.registry[2]["args"][0]["type"] = "text"
        self.assertRefused("teamPlayersCount: the plural argument 'count' is not an integer")

    def test_invalid_json(self):
        self.assertRefused("texts/ja/common.json:1:", raw_files={"texts/ja/common.json": "{ nope"})


class TemplateFaults(CatalogCase):
    def test_a_placeholder_that_is_not_an_argument(self):
        self.texts["es"]["common"]["commonGreeting"] = "Hola {nombre}!"
        self.assertRefused("texts/es/common.json: commonGreeting: the placeholder {nombre} is not an argument")

    def test_a_placeholder_in_a_plain_text(self):
        self.texts["pl"]["common"]["commonSave"] = "Zapisz {name}"
        self.assertRefused("commonSave: the placeholder {name} is not an argument")

    def test_languages_that_use_different_arguments(self):
        self.texts["ja"]["team"]["teamImportBody"] = "ファイル: " + plural_block("count", "ja")
        self.assertRefused("texts/ja/team.json: teamImportBody: the arguments ['rosterName'] are not used")

    def test_an_argument_marked_unused_that_a_text_uses(self):
        self.texts["en"]["team"]["teamMaxPhotos"] = "At most {limit} photos"
        self.assertRefused("teamMaxPhotos: the arguments ['limit'] are used although the registry marks them unused")

    def test_malformed_counting_blocks(self):
        cases = [
            ("de", "{count, plural, one {1 x}}", "without the forms ['other']"),
            ("de", "{count, plural, one {1 x} few {{count} x} other {{count} x}}", "the plural form 'few'"),
            ("fr", "{count, plural, one {1 x} lots {{count} x} other {{count} x}}", "the unknown plural form 'lots'"),
            ("it", "{count, plural, other {{count} x} one {1 x}}", "out of the order"),
            ("tr", "{count, plural, one {1 x} one {1 y} other {{count} x}}", "a plural form given twice"),
            ("pl", "{count, plural, one {1 x} other {{count} x}}", "without the forms ['few', 'many']"),
            ("en", "{count, plural, one {1 x} other {{count} x}", "an unterminated counting block"),
            ("en", "{count, plural, one {1 x} other {{count, plural, other {y}} x}}", "inside a counting block"),
            ("en", "{count, select, one {1 x} other {{count} x}}", "unknown block kind 'select'"),
            ("en", "{count} items", "no counting block on 'count'"),
        ]
        for language, text, message in cases:
            with self.subTest(language=language, text=text):
                self.texts = {lang: good_texts(lang) for lang in LANGUAGES}
                self.texts[language]["team"]["teamPlayersCount"] = text
                self.assertRefused(f"texts/{language}/team.json: teamPlayersCount: ", message)

    def test_a_counting_block_on_a_key_that_does_not_count(self):
        self.texts["de"]["common"]["commonGreeting"] = "{name, plural, one {a} other {b}}"
        self.assertRefused("commonGreeting: a counting block on 'name', which is not the key's plural argument")

    def test_stray_braces_and_other_faults(self):
        cases = [
            ("Hello {name}!}", "a lone '}'"),
            ("Hello {name", "a malformed placeholder"),
            ("Hello { name}", "without an argument name"),
            ("", "an empty text"),
            ("Hello\x02{name}", "the control character U+0002"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                self.texts = {lang: good_texts(lang) for lang in LANGUAGES}
                self.texts["en"]["common"]["commonGreeting"] = text
                self.assertRefused("texts/en/common.json: commonGreeting: ", message)


class ApplicationCatalog(unittest.TestCase):
    """The catalog the application is built from passes every check above, in every language."""

    def test_the_application_catalog_has_no_fault(self):
        catalog = catalog_data.load_catalog(os.path.join(ROOT, "src", "l10n", "catalog"))
        self.assertEqual(catalog.errors, [])
        # The few keys whose texts spell out a value their caller still passes.
        self.assertEqual(sorted(k.name for k in catalog.keys if k.unused),
                         ["proposalInvalidNumber", "scoutCoversHelp", "trainCatalogMaxPhotos",
                          "trainCatalogPhotosHint"])


class TemplateParsing(unittest.TestCase):
    def test_literal_braces_and_forms(self):
        nodes = catalog_data.parse_template("{{x}} {n, plural, one {{n} a} other {b {n}}} end")
        self.assertEqual(nodes[0], catalog_data.Lit("{x} "))
        block = nodes[1]
        self.assertEqual(block.arg, "n")
        self.assertEqual(block.forms, [("one", [catalog_data.Ref("n"), catalog_data.Lit(" a")]),
                                       ("other", [catalog_data.Lit("b "), catalog_data.Ref("n")])])
        self.assertEqual(nodes[2], catalog_data.Lit(" end"))


if __name__ == "__main__":
    unittest.main(verbosity=1)
