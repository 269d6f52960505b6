#!/usr/bin/env python3
"""Checks the include edges of the source tree against the project's layering.

Every folder with a library has a place in the layering, and may include only the folders below
it. The Qt-free chain is

    platform/rtl <- platform/os <- xml <- platform/office <- model <- app (the batch engine)

and the UI chain is

    platform/ui <- grid/support <- grid (core, services, dropdowns, editing) <- app/window

where each UI folder may also use the Qt-free folders below the model. Only platform/ui, grid/ and
the window include Qt. The program entry (app/cli) belongs to the batch engine.

A folder's tests (<folder>/tests/) follow the folder's rules; they may also include their own
test headers and the testing libraries (<folder>/testing/) of the folders they may use. Test
headers are private to the folder's tests: nobody else includes <folder>/tests/. The leaf
programs (bench/, fuzz/, tools/) may include any library and testing library, but no tests/
header, and Qt only where the program is a UI one.

Usage: check_layering.py [SOURCE_ROOT]   prints each forbidden edge, exits 1 if there is one
       check_layering.py --self-test     checks the checker on a small tree of its own
"""

import os
import re
import sys
import tempfile

QT_FREE = ["platform/rtl", "platform/os", "xml", "platform/office"]

# The folders each layer may include, besides itself.
ALLOWED = {
    "platform/rtl": [],
    "platform/os": ["platform/rtl"],
    "xml": ["platform/rtl", "platform/os"],
    "platform/office": ["platform/rtl", "platform/os", "xml"],
    "model": QT_FREE,
    "app": QT_FREE + ["model"],
    "platform/ui": QT_FREE,
    "grid/support": QT_FREE + ["platform/ui"],
    "grid": QT_FREE + ["platform/ui", "grid/support"],
    "app/window": QT_FREE + ["model", "app", "platform/ui", "grid/support", "grid"],
}
QT_LAYERS = {"platform/ui", "grid/support", "grid", "app/window"}
LEAVES = ["bench", "fuzz", "tools"]

# Folders that make up one layer (the grid's four folders are one library).
FOLDER_LAYER = {
    "grid/core": "grid",
    "grid/services": "grid",
    "grid/dropdowns": "grid",
    "grid/editing": "grid",
}
# Headers generated into the build tree, and the layer whose template they come from.
GENERATED = {"zelto_version.h": "platform/rtl"}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^(Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/.*)$")


def layer_of(rel):
    """The layer a path of the tree belongs to and its part: ("model", "tests") for
    model/tests/x.cpp, ("bench", "leaf") for bench/x.cpp, (None, None) outside every layer."""
    parts = rel.split("/")
    for leaf in LEAVES:
        if parts[0] == leaf:
            return leaf, "leaf"
    best = None
    for n in (2, 1):
        folder = "/".join(parts[:n])
        if len(parts) > n and (folder in ALLOWED or folder in FOLDER_LAYER):
            best = (FOLDER_LAYER.get(folder, folder), n)
            break
    if best is None:
        return None, None
    layer, n = best
    rest = parts[n:-1]
    part = rest[0] if rest and rest[0] in ("tests", "testing") else "code"
    return layer, part


def resolve(root, including, target):
    """The tree-relative path an include names, or None for a header from outside the tree. A
    test file also finds headers in its folder's tests/ (the test program's own include folder)."""
    candidates = [os.path.join(os.path.dirname(os.path.join(root, including)), target), os.path.join(root, target)]
    parts = including.split("/")
    if "tests" in parts[:-1]:
        tests_dir = "/".join(parts[: parts.index("tests") + 1])
        candidates.append(os.path.join(root, tests_dir, target))
    for c in candidates:
        if os.path.isfile(c):
            rel = os.path.relpath(os.path.realpath(c), os.path.realpath(root))
            if not rel.startswith(".."):
                return rel.replace(os.sep, "/")
    return None


def edge_error(root, rel, bracket, target):
    """Why the include of target from file rel breaks the layering, or None."""
    layer, part = layer_of(rel)
    if layer is None:
        return None
    if QT_HEADER.match(target):
        if part == "leaf" or layer in QT_LAYERS:
            return None
        return "Qt is used only in platform/ui, grid/ and the window"
    resolved = resolve(root, rel, target)
    if resolved is None:
        if target in GENERATED:
            resolved = GENERATED[target] + "/" + target
        elif bracket == '"':
            return "the included file is not in the tree"
        else:
            return None
    to_layer, to_part = layer_of(resolved)
    if to_layer is None or resolved == rel:
        return None
    if to_part == "leaf":
        return None if to_layer == layer and part == "leaf" else "a program's files are its own"
    if to_part == "tests":
        if part == "tests" and to_layer == layer:
            return None
        return "test headers are private to their folder's tests; shared ones belong in a testing library"
    if to_part == "testing" and part == "code":
        return "a library does not include testing headers"
    if part == "leaf":
        return None
    if to_layer == layer or to_layer in ALLOWED[layer]:
        return None
    return f"{layer} may include only {', '.join(ALLOWED[layer]) or 'itself'}"


def source_files(root):
    for top in sorted(os.listdir(root)):
        path = os.path.join(root, top)
        if top.startswith(".") or top.startswith("build") or not os.path.isdir(path):
            continue
        for dirpath, dirnames, filenames in os.walk(path):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")


def check(root):
    """Every forbidden edge of the tree as (file, line number, include, reason)."""
    errors = []
    for rel in source_files(root):
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                reason = edge_error(root, rel, m.group(1), m.group(2))
                if reason:
                    errors.append((rel, number, m.group(1) + m.group(2) + (">" if m.group(1) == "<" else '"'), reason))
    return errors


def self_test():
    """Builds a small tree with allowed and forbidden edges and checks each verdict."""
    cases = [
        # (file, include, forbidden)
        ("model/a.cpp", '"model/b.h"', False),
        ("model/a.cpp", '"platform/rtl/r.h"', False),
        ("model/a.cpp", '"app/x.h"', True),
        ("model/a.cpp", "<QString>", True),
        ("model/a.cpp", '"grid/core/g.h"', True),
        ("model/a.cpp", '"model/tests/t.h"', True),
        ("model/a.cpp", '"model/testing/s.h"', True),
        ("platform/rtl/r.cpp", '"platform/os/o.h"', True),
        ("platform/os/o.cpp", '"zelto_version.h"', False),
        ("xml/x.cpp", '"platform/office/w.h"', True),
        ("app/x.cpp", '"model/b.h"', False),
        ("app/x.cpp", "<QWidget>", True),
        ("app/x.cpp", '"grid/core/g.h"', True),
        ("app/x.cpp", '"missing.h"', True),
        ("app/window/w.cpp", "<QWidget>", False),
        ("app/window/w.cpp", '"grid/core/g.h"', False),
        ("platform/ui/u.cpp", "<QtGui/QPainter>", False),
        ("platform/ui/u.cpp", '"grid/support/s.h"', True),
        ("grid/support/s.cpp", '"grid/core/g.h"', True),
        ("grid/support/s.cpp", '"platform/ui/u.h"', False),
        ("grid/editing/e.cpp", '"grid/core/g.h"', False),
        ("grid/core/g.cpp", '"app/window/w.h"', True),
        ("model/tests/t.cpp", '"t.h"', False),
        ("model/tests/slow/u.cpp", '"t.h"', False),
        ("model/tests/t.cpp", '"model/testing/s.h"', False),
        ("model/tests/t.cpp", '"app/x.h"', True),
        ("model/testing/s.h", '"model/b.h"', False),
        ("app/tests/x_test.cpp", '"model/tests/t.h"', True),
        ("app/tests/x_test.cpp", '"model/testing/s.h"', False),
        ("bench/m.cpp", '"model/testing/s.h"', False),
        ("bench/m.cpp", '"model/tests/t.h"', True),
        ("bench/m.cpp", "<QString>", False),
        ("fuzz/f.cpp", '"app/x.h"', False),
        ("xml/x.cpp", '"bench/m.h"', True),
    ]
    headers = ["model/b.h", "model/tests/t.h", "model/testing/s.h", "platform/rtl/r.h", "platform/os/o.h",
               "platform/office/w.h", "app/x.h", "app/window/w.h", "grid/core/g.h", "grid/support/s.h",
               "platform/ui/u.h", "bench/m.h"]
    failures = 0
    for file, include, forbidden in cases:
        with tempfile.TemporaryDirectory() as root:
            for h in headers:
                os.makedirs(os.path.join(root, os.path.dirname(h)), exist_ok=True)
                open(os.path.join(root, h), "w").close()
            os.makedirs(os.path.join(root, os.path.dirname(file)), exist_ok=True)
            with open(os.path.join(root, file), "a") as f:
                f.write(f"#include {include}\n")
            reported = [e for e in check(root) if e[0] == file]
            if bool(reported) != forbidden:
                failures += 1
                print(f"self-test: {file} including {include}: expected "
                      f"{'a forbidden edge' if forbidden else 'no finding'}, got {reported or 'none'}")
    print(f"self-test: {len(cases) - failures} of {len(cases)} verdicts right")
    return 1 if failures else 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    errors = check(root)
    for rel, number, include, reason in errors:
        print(f"{rel}:{number}: #include {include}: {reason}")
    if errors:
        print(f"{len(errors)} include edge(s) against the layering (see tools/layering/check_layering.py)")
        return 1
    print("layering: every include edge points down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
