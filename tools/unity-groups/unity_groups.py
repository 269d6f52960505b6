#!/usr/bin/env python3
"""Writes tests/unity_groups.txt for each test folder given: the folder's test sources in groups
that compile together as one translation unit each (the build's unity groups).

Two sources may share a group only when no name one of them declares at namespace scope (its
anonymous namespace included: functions, types, variables, enumerators, macros) is declared at
namespace scope or as a local by the other (in one translation unit the first would be a
redefinition, the second a shadowed declaration), and only when both have the same using-directives
at namespace scope. Names come from Universal Ctags. Sources are
placed in file-name order into the first group that takes them, so an added source moves no
other. A source the file does not list is compiled alone, so the file going stale costs time,
never a build; a clash ctags cannot see shows as a compile error naming both sources, and taking
one of them out of its group (or renaming the name) mends it.

    tools/unity-groups/unity_groups.py grid/core/tests model/tests ...
    tools/unity-groups/unity_groups.py --all        # every tests/ folder of the checkout
"""
import json
import os
import re
import subprocess
import sys

GROUP_SIZE = 12
NAMESPACE_KINDS = {"function", "class", "struct", "union", "enum", "enumerator", "variable",
                   "typedef", "macro", "alias", "name"}
LOCAL_KINDS = {"local", "class", "struct", "union", "enum", "typedef"}
TEST_MACROS = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P", "INSTANTIATE_TEST_SUITE_P",
               "TYPED_TEST_SUITE", "REGISTER_TYPED_TEST_SUITE_P", "INSTANTIATE_TYPED_TEST_SUITE_P"}


def names_of(path):
    out = subprocess.run(
        ["ctags", "--output-format=json", "--fields=+nKSZ", "--c++-kinds=+lz", "--extras=-q",
         "--language-force=C++", "-o", "-", path],
        check=True, capture_output=True, text=True).stdout
    declared, local = set(), set()
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get("_type") != "tag":
            continue
        name, kind, scope_kind = tag["name"], tag["kind"], tag.get("scopeKind")
        if name.startswith("__anon") or name in TEST_MACROS:
            continue
        if scope_kind in (None, "namespace") and kind in NAMESPACE_KINDS:
            declared.add(name)
        elif kind == "enumerator" and scope_kind == "enum":
            declared.add(name)  # an unscoped enum's values belong to its namespace
        elif scope_kind == "function" and kind in LOCAL_KINDS:
            local.add(name)
    return declared, local


def directives_of(path):
    """The file's using-directives at namespace scope: in one translation unit they reach every
    source after it, so sources share a group only with those that have the same ones."""
    with open(path, encoding="utf-8") as f:
        return frozenset(line.strip() for line in f if re.match(r"^using namespace [\w:]+;", line))


def source_names(folder, source):
    """The names a source declares, those of the .inc files it includes from its folder too: an
    .inc has no include guard, so two sources including it cannot share a translation unit."""
    declared, local = names_of(os.path.join(folder, source))
    with open(os.path.join(folder, source), encoding="utf-8") as f:
        for inc in re.findall(r'^#include "([\w.]+\.inc)"', f.read(), re.M):
            if os.path.exists(os.path.join(folder, inc)):
                d, l = source_names(folder, inc)
                declared |= d | {"#include " + inc}
                local |= l
    return declared, local


def groups_for(folder):
    sources = sorted(f for f in os.listdir(folder) if f.endswith(".cpp"))
    info = {f: source_names(folder, f) + (directives_of(os.path.join(folder, f)),) for f in sources}
    groups = []  # [files, declared, local, directives]
    for f in sources:
        declared, local, directives = info[f]
        for g in groups:
            if (len(g[0]) < GROUP_SIZE and g[3] == directives and not (declared & (g[1] | g[2]))
                    and not (local & g[1])):
                g[0].append(f)
                g[1] |= declared
                g[2] |= local
                break
        else:
            groups.append([[f], set(declared), set(local), directives])
    return [g[0] for g in groups if len(g[0]) > 1]


def main(argv):
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    folders = argv[1:]
    if folders == ["--all"]:
        folders = sorted(os.path.relpath(d, root) for d, _, _ in os.walk(root)
                         if (os.path.basename(d) == "tests" or d.endswith("/tests/slow")) and not os.path.relpath(d, root).startswith(("build", ".")))
    if not folders:
        print(__doc__, file=sys.stderr)
        return 2
    for folder in folders:
        path = os.path.join(root, folder)
        groups = groups_for(path)
        listing = os.path.join(path, "unity_groups.txt")
        if not groups:
            if os.path.exists(listing):
                os.remove(listing)
            continue
        with open(listing, "w") as out:
            out.write("# Sources compiled together, a group a line (tools/unity-groups).\n")
            for g in groups:
                out.write(" ".join(g) + "\n")
        print(f"{folder}: {sum(len(g) for g in groups)} sources in {len(groups)} groups")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
