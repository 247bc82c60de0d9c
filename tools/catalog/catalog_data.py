"""Reading and checking the text catalog: the key registry and the texts per language.

The catalog lives in src/l10n/catalog:
  keys.json                      the registry: every key with its arguments, plural argument and aliases
  texts/<language>/<family>.json key -> template, or null while the text is not written yet

Template syntax:
  {arg}                                      the argument, inserted unchanged
  {arg, plural, one {...} few {...} other {...}}
                                             a counting block on the key's plural argument; inside a
                                             form, {arg} inserts an argument and braces are structural
  {{ and }}                                  literal braces (outside counting blocks)

Everything that makes a catalog unusable is collected as an error; the generator refuses to run
with any error, so a broken catalog fails the build.
"""

import collections
import json
import keyword
import os
import re

LANGUAGES = ("de", "en", "es", "fr", "it", "ja", "pl", "tr")

CATEGORIES = ("zero", "one", "two", "few", "many", "other")

# Categories a counting block may give, per language: the CLDR categories that integers reach,
# plus "one", which a count of exactly 1 takes in every language.
ALLOWED_CATEGORIES = {
    "de": {"one", "other"},
    "en": {"one", "other"},
    "es": {"one", "many", "other"},
    "fr": {"one", "many", "other"},
    "it": {"one", "many", "other"},
    "ja": {"one", "other"},
    "pl": {"one", "few", "many", "other"},
    "tr": {"one", "other"},
}

# Forms a counting block must give. Japanese has no grammatical number, so one form may serve every
# count; the others need their singular, and Polish its few and many forms.
REQUIRED_CATEGORIES = {
    "de": {"one", "other"},
    "en": {"one", "other"},
    "es": {"one", "other"},
    "fr": {"one", "other"},
    "it": {"one", "other"},
    "ja": {"other"},
    "pl": {"one", "few", "many", "other"},
    "tr": {"one", "other"},
}

ARG_TYPES = ("int", "text")

IDENTIFIER = re.compile(r"[a-z][A-Za-z0-9]*\Z")
FAMILY = re.compile(r"[a-z]+")

# Names the generated class uses for itself; a key may not take them.
RESERVED_KEYS = {"localeName", "text", "compose"}

CPP_KEYWORDS = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
    "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval",
    "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype",
    "default", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern",
    "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
    "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
    "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true",
    "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
    "wchar_t", "while", "xor", "xor_eq", "emit", "signals", "slots", "foreach", "forever",
}

# Characters a text may not hold: control characters other than line break and tab (the generated
# tables use some of them to mark arguments and counting blocks).
FORBIDDEN_CHARS = re.compile(r"[\x00-\x08\x0b-\x1f\x7f]")


class CatalogError(Exception):
    pass


Key = collections.namedtuple("Key", "name family args plural unused aliases same_as index")
Arg = collections.namedtuple("Arg", "name type")


# ---------------------------------------------------------------------------------------------------
# Templates


class Lit(collections.namedtuple("Lit", "text")):
    pass


class Ref(collections.namedtuple("Ref", "arg")):
    pass


class Plural(collections.namedtuple("Plural", "arg forms")):  # forms: list of (category, [Lit|Ref])
    pass


class TemplateError(Exception):
    pass


def parse_template(text):
    """Parses a template into a list of Lit, Ref and Plural nodes; raises TemplateError."""
    parser = _TemplateParser(text)
    return parser.parse()


class _TemplateParser:
    def __init__(self, text):
        self.text = text
        self.pos = 0

    def fail(self, message):
        shown = self.text[max(0, self.pos - 20): self.pos + 20].replace("\n", "\\n")
        raise TemplateError(f"{message} at character {self.pos} (near \"{shown}\")")

    def peek(self, ahead=0):
        i = self.pos + ahead
        return self.text[i] if i < len(self.text) else ""

    def parse(self):
        nodes = []
        literal = []
        while self.pos < len(self.text):
            c = self.text[self.pos]
            if c == "{" and self.peek(1) == "{":
                literal.append("{")
                self.pos += 2
            elif c == "}" and self.peek(1) == "}":
                literal.append("}")
                self.pos += 2
            elif c == "{":
                if literal:
                    nodes.append(Lit("".join(literal)))
                    literal = []
                nodes.append(self.placeholder(top_level=True))
            elif c == "}":
                self.fail("a lone '}' (write '}}' for a literal brace)")
            else:
                literal.append(c)
                self.pos += 1
        if literal:
            nodes.append(Lit("".join(literal)))
        return nodes

    def identifier(self):
        m = re.compile(r"[A-Za-z_][A-Za-z0-9_]*").match(self.text, self.pos)
        if not m:
            self.fail("a placeholder without an argument name")
        self.pos = m.end()
        return m.group(0)

    def spaces(self):
        while self.peek() in (" ", "\n", "\t"):
            self.pos += 1

    def placeholder(self, top_level):
        start = self.pos
        self.pos += 1  # {
        name = self.identifier()
        self.spaces()
        if self.peek() == "}":
            self.pos += 1
            return Ref(name)
        if self.peek() != ",":
            self.pos = start
            self.fail("a malformed placeholder")
        if not top_level:
            self.fail("a counting block inside a counting block")
        self.pos += 1
        self.spaces()
        kind = self.identifier()
        if kind != "plural":
            self.fail(f"an unknown block kind '{kind}' (only 'plural' exists)")
        self.spaces()
        if self.peek() != ",":
            self.fail("a counting block without ',' after 'plural'")
        self.pos += 1
        forms = []
        while True:
            self.spaces()
            if self.peek() == "}":
                self.pos += 1
                break
            if self.peek() == "":
                self.fail("an unterminated counting block")
            category = self.identifier()
            self.spaces()
            if self.peek() != "{":
                self.fail(f"the form '{category}' without an opening brace")
            self.pos += 1
            forms.append((category, self.form()))
        return Plural(name, forms)

    def form(self):
        nodes = []
        literal = []
        while True:
            c = self.peek()
            if c == "":
                self.fail("an unterminated plural form")
            if c == "}":
                self.pos += 1
                break
            if c == "{":
                if literal:
                    nodes.append(Lit("".join(literal)))
                    literal = []
                nodes.append(self.placeholder(top_level=False))
            else:
                literal.append(c)
                self.pos += 1
        if literal:
            nodes.append(Lit("".join(literal)))
        return nodes


def used_args(nodes):
    used = []
    for node in nodes:
        if isinstance(node, Ref):
            used.append(node.arg)
        elif isinstance(node, Plural):
            used.append(node.arg)
            for _, form in node.forms:
                used.extend(n.arg for n in form if isinstance(n, Ref))
    return used


# ---------------------------------------------------------------------------------------------------
# Loading


def _load_json(path, errors):
    def no_duplicates(pairs):
        seen = collections.OrderedDict()
        for k, v in pairs:
            if k in seen:
                errors.append(f"{path}: the key '{k}' appears twice")
            seen[k] = v
        return seen

    try:
        with open(path, encoding="utf-8") as f:
            raw = f.read()
    except OSError as e:
        errors.append(f"{path}: cannot be read ({e.strerror})")
        return None
    if raw.startswith("\ufeff"):
        errors.append(f"{path}: starts with a byte-order mark")
        raw = raw[1:]
    try:
        return json.loads(raw, object_pairs_hook=no_duplicates)
    except json.JSONDecodeError as e:
        errors.append(f"{path}:{e.lineno}:{e.colno}: not valid JSON ({e.msg})")
        return None


def load_registry(path, errors):
    data = _load_json(path, errors)
    if data is None:
        return []
    if not isinstance(data, list):
        errors.append(f"{path}: the registry must be an array of keys")
        return []
    keys = []
    names = set()
    all_names = {}
    for i, entry in enumerate(data):
        where = f"{path}: entry {i}"
        if not isinstance(entry, dict):
            errors.append(f"{where}: not an object")
            continue
        unknown = set(entry) - {"key", "family", "args", "plural", "unusedArgs", "sameTextAs", "aliases"}
        if unknown:
            errors.append(f"{where}: unknown fields {sorted(unknown)}")
        name = entry.get("key")
        if not isinstance(name, str) or not IDENTIFIER.match(name):
            errors.append(f"{where}: the key name {name!r} is not a lowerCamelCase identifier")
            continue
        where = f"{path}: {name}"
        if name in names:
            errors.append(f"{where}: declared twice")
            continue
        if name in RESERVED_KEYS or name in CPP_KEYWORDS:
            errors.append(f"{where}: the name is reserved")
        family = entry.get("family")
        prefix = FAMILY.match(name).group(0)
        if family != prefix:
            errors.append(f"{where}: the family {family!r} is not the key's first word '{prefix}'")
            family = prefix
        args = []
        arg_names = set()
        raw_args = entry.get("args", [])
        if not isinstance(raw_args, list):
            errors.append(f"{where}: 'args' must be an array")
            raw_args = []
        for a in raw_args:
            if not isinstance(a, dict) or set(a) != {"name", "type"}:
                errors.append(f"{where}: an argument must be an object with 'name' and 'type'")
                continue
            an, at = a["name"], a["type"]
            if not isinstance(an, str) or not IDENTIFIER.match(an) or an in CPP_KEYWORDS \
                    or keyword.iskeyword(an):
                errors.append(f"{where}: the argument name {an!r} is not usable")
                continue
            if an in arg_names:
                errors.append(f"{where}: the argument '{an}' is declared twice")
                continue
            if at not in ARG_TYPES:
                errors.append(f"{where}: the argument '{an}' has the type {at!r} (int or text)")
                continue
            arg_names.add(an)
            args.append(Arg(an, at))
        if len(args) > 5:
            errors.append(f"{where}: more than five arguments")
        plural = entry.get("plural")
        if plural is not None:
            match = [a for a in args if a.name == plural]
            if not match:
                errors.append(f"{where}: the plural argument '{plural}' is not an argument")
                plural = None
            elif match[0].type != "int":
                errors.append(f"{where}: the plural argument '{plural}' is not an integer")
        unused = entry.get("unusedArgs", [])
        if not isinstance(unused, list) or any(u not in arg_names for u in unused):
            errors.append(f"{where}: 'unusedArgs' must list arguments of the key")
            unused = []
        aliases = entry.get("aliases", [])
        if not isinstance(aliases, list) or not all(isinstance(x, str) for x in aliases):
            errors.append(f"{where}: 'aliases' must be a list of names")
            aliases = []
        for other in [name] + list(aliases):
            if other in all_names and all_names[other] != name:
                errors.append(f"{where}: the name '{other}' is also used by '{all_names[other]}'")
            all_names[other] = name
        same_as = entry.get("sameTextAs")
        if same_as is not None and not isinstance(same_as, str):
            errors.append(f"{where}: 'sameTextAs' must name a key")
            same_as = None
        names.add(name)
        keys.append(Key(name, family, tuple(args), plural, tuple(unused), tuple(aliases), same_as, len(keys)))
    by_name = {k.name: k for k in keys}
    for key in keys:
        if key.same_as is None:
            continue
        other = by_name.get(key.same_as)
        if other is None or other.same_as is not None or other.name == key.name:
            errors.append(f"{path}: {key.name}: 'sameTextAs' must name another key that has its own text")
        elif other.args != key.args or other.plural != key.plural:
            errors.append(f"{path}: {key.name}: 'sameTextAs' names a key with other arguments")
    return keys


def check_text(key, language, text):
    """Returns the parsed template, or raises TemplateError with what is wrong."""
    if text == "":
        raise TemplateError("an empty text (write null while the text is not written)")
    bad = FORBIDDEN_CHARS.search(text)
    if bad:
        raise TemplateError(f"the control character U+{ord(bad.group(0)):04X}")
    nodes = parse_template(text)
    declared = {a.name for a in key.args}
    for name in used_args(nodes):
        if name not in declared:
            raise TemplateError(f"the placeholder {{{name}}} is not an argument of the key")
    blocks = [n for n in nodes if isinstance(n, Plural)]
    for block in blocks:
        if block.arg != key.plural:
            raise TemplateError(f"a counting block on '{block.arg}', which is not the key's plural argument")
        categories = [c for c, _ in block.forms]
        for c in categories:
            if c not in CATEGORIES:
                raise TemplateError(f"the unknown plural form '{c}'")
            if c not in ALLOWED_CATEGORIES[language]:
                raise TemplateError(f"the plural form '{c}', which the language never chooses")
        if len(set(categories)) != len(categories):
            raise TemplateError("a plural form given twice")
        missing = REQUIRED_CATEGORIES[language] - set(categories)
        if missing:
            raise TemplateError(f"a counting block without the forms {sorted(missing)}")
        order = [CATEGORIES.index(c) for c in categories]
        if order != sorted(order):
            raise TemplateError("plural forms out of the order zero, one, two, few, many, other")
    if key.plural and not blocks:
        raise TemplateError(f"no counting block on '{key.plural}'")
    used = set(used_args(nodes))
    expected = declared - set(key.unused)
    if used != expected:
        missing = sorted(expected - used)
        extra = sorted(used & set(key.unused))
        if missing:
            raise TemplateError(f"the arguments {missing} are not used (every language uses the same arguments)")
        raise TemplateError(f"the arguments {extra} are used although the registry marks them unused")
    return nodes


class Catalog:
    def __init__(self, keys, texts, errors):
        self.keys = keys  # list of Key in registry order
        self.texts = texts  # language -> key name -> parsed nodes or None
        self.errors = errors

    def missing(self, language):
        return [k.name for k in self.keys if self.texts[language].get(k.name) is None]


def load_catalog(catalog_dir):
    """Loads and checks the whole catalog. Catalog.errors lists every problem found."""
    errors = []
    keys = load_registry(os.path.join(catalog_dir, "keys.json"), errors)
    by_name = {k.name: k for k in keys}
    families = {k.family for k in keys}
    texts = {}
    texts_dir = os.path.join(catalog_dir, "texts")
    present = set(os.listdir(texts_dir)) if os.path.isdir(texts_dir) else set()
    for extra in sorted(present - set(LANGUAGES)):
        errors.append(f"{texts_dir}/{extra}: not one of the languages {', '.join(LANGUAGES)}")
    for language in LANGUAGES:
        lang_dir = os.path.join(texts_dir, language)
        found = {}
        seen = set()
        if not os.path.isdir(lang_dir):
            errors.append(f"{lang_dir}: the language has no texts")
            texts[language] = found
            continue
        for file_name in sorted(os.listdir(lang_dir)):
            path = os.path.join(lang_dir, file_name)
            if not file_name.endswith(".json"):
                errors.append(f"{path}: not a .json file")
                continue
            family = file_name[:-5]
            if family not in families:
                errors.append(f"{path}: no key of the registry has the family '{family}'")
            data = _load_json(path, errors)
            if data is None:
                continue
            if not isinstance(data, dict):
                errors.append(f"{path}: must be an object mapping keys to texts")
                continue
            for name, text in data.items():
                where = f"{path}: {name}"
                key = by_name.get(name)
                if key is None:
                    errors.append(f"{where}: the key is not in the registry")
                    continue
                if key.family != family:
                    errors.append(f"{where}: belongs in {key.family}.json")
                    continue
                if name in seen:
                    errors.append(f"{where}: given twice")
                    continue
                seen.add(name)
                if text is None:
                    found[name] = None
                    continue
                if not isinstance(text, str):
                    errors.append(f"{where}: the text must be a string or null")
                    continue
                try:
                    found[name] = check_text(key, language, text)
                except TemplateError as e:
                    errors.append(f"{where}: {e}")
        for key in keys:
            if key.name not in seen:
                errors.append(f"{lang_dir}/{key.family}.json: the key '{key.name}' is missing "
                              f"(write null while its text is not written)")
        texts[language] = found
    _apply_same_texts(keys, texts, errors, texts_dir)
    return Catalog(keys, texts, errors)


def _apply_same_texts(keys, texts, errors, texts_dir):
    """A key declared to read exactly like another takes that key's text when its own is not written;
    two written texts that differ are an error, since they would drift apart."""
    by_name = {k.name: k for k in keys}
    for key in keys:
        other = by_name.get(key.same_as) if key.same_as else None
        if other is None or other.same_as is not None:
            continue
        for language, found in texts.items():
            mine, theirs = found.get(key.name), found.get(other.name)
            if mine is None:
                if theirs is not None:
                    found[key.name] = theirs
            elif theirs is not None and mine != theirs:
                errors.append(f"{texts_dir}/{language}/{key.family}.json: {key.name}: differs from the text of "
                              f"'{other.name}', which it must repeat exactly")
