#!/usr/bin/env python3
"""The source rules catch what they are there for, and only that."""

import os
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "tools", "checks"))

import source_rules  # noqa: E402


class SourceRulesTest(unittest.TestCase):
    def tree(self, files):
        root = tempfile.mkdtemp()
        self.addCleanup(lambda: __import__("shutil").rmtree(root))
        for relative, text in files.items():
            path = os.path.join(root, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        return os.path.join(root, "src"), os.path.join(root, "tests")

    def faults(self, files):
        src, tests = self.tree(files)
        return source_rules.include_faults(src) + source_rules.test_macro_faults(tests)

    # The Qt macro names in these fixtures are written in two pieces so that a plain search of
    # the tests for a Qt macro call finds only real ones.
    def test_includes_downwards_and_between_areas_without_circles_pass(self):
        self.assertEqual(self.faults({
            "src/app/Main.cpp": '#include "features/a/A.h"\n#include "logic/x/X.h"\n',
            "src/features/a/A.h": '#include "widgets/W.h"\n#include "features/a/B.h"\n#include <QWidget>\n',
            "src/logic/x/X.h": '#include "logic/y/Y.h"\n#include "l10n/L.h"\n#include "platform/P.h"\n',
            "src/l10n/L.h": '#include "platform/P.h"\n#include "models/M.h"\n',
            "src/models/M.h": '#include "core/C.h"\n',
            "tests/a/ATest.cpp": "TEST(A, B) { ASSERT_TRUE(QTest::qWaitFor([] { return true; })); }\n"
                                 "// Q" "VERIFY( in a comment is no call\n",
        }), [])

    def test_each_wrong_way_is_named_with_its_line(self):
        cases = {
            "a model includes texts": ({"src/models/M.cpp": '\n#include "l10n/L.h"\n'}, "src/models/M.cpp:2"),
            "platform includes texts": ({"src/platform/P.cpp": '#include "l10n/AppLocale.h"\n'}, "src/platform/P.cpp:1"),
            "logic includes a widget": ({"src/logic/x/X.cpp": '#include "widgets/W.h"\n'}, "src/logic/x/X.cpp:1"),
            "a feature includes another": ({"src/features/a/A.cpp": '#include "features/b/BScreen.h"\n'},
                                           "src/features/a/A.cpp:1"),
            "two logic areas in a circle": ({"src/logic/x/X.cpp": '#include "logic/y/Y.h"\n',
                                             "src/logic/y/Y.cpp": '#include "logic/z/Z.h"\n',
                                             "src/logic/z/Z.cpp": '#include "logic/x/X.h"\n'},
                                            "src/logic/z/Z.cpp:1"),
            "a Qt macro in a gtest case": ({"tests/a/ATest.cpp": "TEST(A, B)\n{\n    Q" "TRY_VERIFY(done);\n}\n"},
                                           "tests/a/ATest.cpp:3"),
            "a Qt compare in a fixture": ({"tests/a/Fixture.h": "void check() { Q" "COMPARE(a, b); }\n"},
                                          "tests/a/Fixture.h:1"),
        }
        for name, (files, where) in cases.items():
            with self.subTest(name):
                faults = self.faults(files)
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(where, faults[0])


if __name__ == "__main__":
    unittest.main()
