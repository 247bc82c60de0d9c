#!/usr/bin/env python3
"""Completeness report of the text catalog: per language, how many keys still have no text.

A key without text shows its own name on screen until someone writes it. The report prints one
line per language, then (with --families) the families that still miss texts, or (with --keys
LANG) the keys missing in one language.

Exit status: 0, unless the catalog is broken (2) or --fail-on-missing is given and a text is
missing (1).
"""

import argparse
import collections
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import catalog_data  # noqa: E402
from catalog_data import LANGUAGES  # noqa: E402


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--catalog", required=True, help="the catalog folder (keys.json and texts/)")
    parser.add_argument("--families", action="store_true", help="also list the missing texts per family")
    parser.add_argument("--keys", metavar="LANG", choices=LANGUAGES, help="list the keys missing in LANG")
    parser.add_argument("--fail-on-missing", action="store_true", help="exit with 1 when any text is missing")
    args = parser.parse_args(argv)

    catalog = catalog_data.load_catalog(args.catalog)
    if catalog.errors:
        for error in catalog.errors:
            print(f"error: {error}", file=sys.stderr)
        return 2

    total = len(catalog.keys)
    missing = {lang: catalog.missing(lang) for lang in LANGUAGES}
    print(f"Text catalog: {total} keys")
    print(f"{'language':<10}{'with text':>10}{'missing':>10}")
    for lang in LANGUAGES:
        print(f"{lang:<10}{total - len(missing[lang]):>10}{len(missing[lang]):>10}")
    everywhere = set.intersection(*(set(m) for m in missing.values()))
    anywhere = set.union(*(set(m) for m in missing.values()))
    print(f"Keys with a text in every language: {total - len(anywhere)}; in none: {len(everywhere)}")

    if args.families:
        family_of = {k.name: k.family for k in catalog.keys}
        print()
        print("Missing texts per family:")
        print(f"{'family':<12}" + "".join(f"{lang:>6}" for lang in LANGUAGES))
        counts = {lang: collections.Counter(family_of[k] for k in missing[lang]) for lang in LANGUAGES}
        for family in sorted({k.family for k in catalog.keys}):
            row = [counts[lang][family] for lang in LANGUAGES]
            if any(row):
                print(f"{family:<12}" + "".join(f"{n:>6}" for n in row))

    if args.keys:
        print()
        print(f"Keys without a {args.keys} text:")
        for name in missing[args.keys]:
            print(f"  {name}")

    if args.fail_on_missing and anywhere:
        print(f"{len(anywhere)} key(s) still miss a text in at least one language.", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
