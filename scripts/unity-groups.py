#!/usr/bin/env python3
"""unity-groups.py LIST SIZE TARGET OUT: groups a target's sources for a unity build.

A unity build compiles a group of sources as one (each #included in turn), so the headers
they share are read and compiled once. Sources in one group must not see each other's
file-local names: two helpers of the same name in unnamed namespaces would collide, or
worse, overload each other silently. This reads each source, finds the names it keeps to
itself (members of unnamed namespaces, static definitions, types and aliases defined in the
file, macros it defines, namespaces it opens with a using-directive) and puts sources in one
group only when none of them shares such a name with another, nor has one that the project
headers another includes declare (a helper class named like a shared one). Neighbours in the list (one
folder, sharing most headers) go together when they can.

LIST is a file with one source path a line; a group has at most SIZE sources. OUT is written as
CMake code that gives every source put in a group of two or more its UNITY_GROUP in TARGET; the
others are compiled on their own.
"""

import os
import re
import sys

TOKEN = re.compile(r"[A-Za-z_]\w*|::|\d[\w.']*|\S")
WORD = re.compile(r"[A-Za-z_]\w*")
DEFINE = re.compile(r"^\s*#\s*define\s+([A-Za-z_]\w*)", re.M)
UNDEF = re.compile(r"^\s*#\s*undef\s+([A-Za-z_]\w*)", re.M)
USING_NAMESPACE = re.compile(r"^\s*using\s+namespace\s+([\w:]+)\s*;", re.M)
NAMING_MACRO = {
    "Q_GLOBAL_STATIC": 1,
    "Q_GLOBAL_STATIC_WITH_ARGS": 1,
    "Q_LOGGING_CATEGORY": 0,
    "Q_DECLARE_METATYPE": 0,
    "Q_DECLARE_LOGGING_CATEGORY": 0,
}
TYPE_KEYS = {"class", "struct", "union", "enum"}
# How many of the latest groups a source may still join: enough to step around a clash,
# few enough that a group stays mostly one folder.
WINDOW = 8
NOT_NAMES = {"static_assert", "decltype", "alignas", "sizeof", "noexcept", "requires"}


NOISE = re.compile(
    r"//[^\n]*"
    r"|/\*.*?\*/"
    r'|R"([^(\s]*)\(.*?\)\1"'
    r'|"(?:\\.|[^"\\\n])*"'
    r"|'(?:\\[^\n]{1,9}?|[^'\\\n]{1,4})'"
    r"|^[ \t]*#(?:[^\n]*\\\n)*[^\n]*",
    re.S | re.M)


def strip(text):
    """The text without comments, string and character literals or preprocessor lines."""
    return NOISE.sub(lambda m: '""' if m.group(0)[:1] in "\"'R" else " ", text)


def declared_name(tokens):
    """The name a namespace-scope declaration introduces, or None."""
    if not tokens:
        return None
    if tokens[0] == "template":
        depth, k = 0, 1
        while k < len(tokens):
            if tokens[k] == "<":
                depth += 1
            elif tokens[k] == ">":
                depth -= 1
                if depth == 0:
                    break
            k += 1
        tokens = tokens[k + 1:]
        if not tokens:
            return None
    if tokens[0] in NAMING_MACRO:
        args = [t for t in tokens[1:] if WORD.fullmatch(t)]
        index = NAMING_MACRO[tokens[0]]
        return args[index] if len(args) > index else None
    if tokens[0] == "using":
        if len(tokens) > 2 and tokens[2] == "=":
            return tokens[1]
        return tokens[-1] if tokens[1] != "namespace" and WORD.fullmatch(tokens[-1]) else None
    if tokens[0] == "typedef":
        words = [t for t in tokens if WORD.fullmatch(t)]
        return words[-1] if words else None
    paren = tokens.index("(") if "(" in tokens else len(tokens)
    equal = tokens.index("=") if "=" in tokens else len(tokens)
    for k, t in enumerate(tokens[:min(paren, equal)]):
        if t in TYPE_KEYS:
            rest = [x for x in tokens[k + 1:] if x not in ("class", "struct")]
            if rest and WORD.fullmatch(rest[0]) and (len(rest) == 1 or rest[1] in (":", "{", ";")):
                return rest[0]
    if paren < equal:
        k = paren - 1
        if k >= 0 and WORD.fullmatch(tokens[k]) and not (k > 0 and tokens[k - 1] in ("::", "operator", "~")):
            name = tokens[k]
            if name in NOT_NAMES or (name.isupper() and len(name) > 1):
                return None  # a macro's call (TEST_F and the like)
            return name
        return None
    k = min(equal, len(tokens)) - 1
    while k >= 0 and tokens[k] in ("]", "[") or (k >= 0 and tokens[k].isdigit()):
        k -= 1
    if k >= 0 and WORD.fullmatch(tokens[k]) and not (k > 0 and tokens[k - 1] == "::"):
        return tokens[k]
    return None


def private_names(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return None
    names = set()
    defined = set(DEFINE.findall(text)) - set(UNDEF.findall(text))
    usings = {u for u in USING_NAMESPACE.findall(text) if not u.endswith("literals")}
    tokens = TOKEN.findall(strip(text))
    # Each open brace: "ns" (a namespace, named or not), "anon", "enum" (an unscoped enum's
    # list at namespace scope) or "body" (anything else).
    stack = []
    statement = []
    enum_expect = False
    bodies = 0  # open braces that are no namespace
    anons = 0
    for t in tokens:
        at_namespace_scope = bodies == 0
        in_anon = anons > 0
        if t == "{":
            kind = "body"
            if at_namespace_scope:
                if statement[:1] == ["namespace"] or statement[:2] == ["inline", "namespace"]:
                    kind = "anon" if statement[-1] == "namespace" else "ns"
                elif statement[:1] == ["extern"]:
                    kind = "ns"
                else:
                    name = declared_name(statement)
                    static = "static" in statement
                    is_type = any(x in TYPE_KEYS for x in statement[:3]) and "(" not in statement
                    if name and (in_anon or static or is_type):
                        names.add(name)
                    if "enum" in statement and "class" not in statement and "struct" not in statement:
                        kind = "enum"
                        enum_expect = True
                statement = []
            stack.append(kind)
            bodies += kind not in ("ns", "anon")
            anons += kind == "anon"
            continue
        if t == "}":
            if stack:
                kind = stack.pop()
                bodies -= kind not in ("ns", "anon")
                anons -= kind == "anon"
            statement = []
            continue
        if stack and stack[-1] == "enum":
            if enum_expect and WORD.fullmatch(t):
                names.add(t)
                enum_expect = False
            elif t == ",":
                enum_expect = True
            continue
        if not at_namespace_scope:
            continue
        if t == ";":
            name = declared_name(statement)
            if name and (in_anon or "static" in statement or statement[:1] in (["using"], ["typedef"])
                         or statement[:1] and statement[0] in NAMING_MACRO):
                names.add(name)
            statement = []
            continue
        statement.append(t)
    return names, defined, usings, text


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE_ROOTS = [os.path.join(ROOT, d) for d in ("src", "tests", "bench", "tools/cloud-gateway", "fuzz")]
_header_cache = {}


def header_names(path, text):
    """The names the project headers a source includes (and theirs in turn) declare at
    namespace scope: a file-local name of another source in the group must not be one."""
    names = set()
    seen = set()
    pending = [(os.path.dirname(path), text)]
    while pending:
        where, body = pending.pop()
        for include in INCLUDE.findall(body):
            for base in [where] + INCLUDE_ROOTS:
                candidate = os.path.normpath(os.path.join(base, include))
                if os.path.isfile(candidate):
                    break
            else:
                continue
            if candidate in seen:
                continue
            seen.add(candidate)
            if candidate not in _header_cache:
                _header_cache[candidate] = private_names(candidate)
            found = _header_cache[candidate]
            if found is None:
                continue
            names |= found[0]
            pending.append((os.path.dirname(candidate), found[3]))
    return names


def main():
    list_file, batch, target, out = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    with open(list_file, encoding="utf-8") as f:
        paths = [line.strip() for line in f if line.strip()]
    found = {}
    for path in paths:
        result = private_names(path)
        if result is not None:
            found[path] = result
    # A macro one source defines reaches every later source of its group: the sources that
    # name it are kept apart from the one defining it.
    all_macros = set().union(*(macros for _, macros, _, _ in found.values())) if found else set()
    macro_use = re.compile(r"\b(" + "|".join(sorted(all_macros)) + r")\b") if all_macros else None
    # each: [paths, names, macros defined, usings, macros named, names its headers declare]
    groups = []
    for path, (names, macros, usings, text) in found.items():
        used = set(macro_use.findall(text)) if macro_use else set()
        declared = header_names(path, text)
        placed = False
        for group in groups[-WINDOW:]:
            members, g_names, g_macros, g_usings, g_used, g_declared = group
            if len(members) >= batch or g_usings != usings:
                continue
            if names & g_names or macros & g_used or g_macros & used:
                continue
            # A helper of one source named like a class another one's headers declare
            # would make that name ambiguous in the group.
            if names & g_declared or declared & g_names:
                continue
            members.append(path)
            g_names |= names
            g_macros |= macros
            g_used |= used
            g_declared |= declared
            placed = True
            break
        if not placed:
            groups.append([[path], set(names), set(macros), usings, set(used), set(declared)])
    lines = []
    for index, group in enumerate(groups):
        if len(group[0]) > 1:
            paths = " ".join('"' + p.replace("\\", "/") + '"' for p in group[0])
            lines.append(f"set_source_files_properties({paths} TARGET_DIRECTORY {target}"
                         f" PROPERTIES UNITY_GROUP group{index})\n")
    with open(out, "w", encoding="utf-8") as f:
        f.writelines(lines)

if __name__ == "__main__":
    main()
