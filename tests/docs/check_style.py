#!/usr/bin/python3
"""Checks of the two idioms of docs/style.md that a search can hold.

    check_style.py --root <tree> [--exclude <folder>...]
        Over every .h, .c and .cpp file of the tree (hidden folders, build
        folders and the excluded ones left out), comments and string literals
        aside:

        - weak downcasts: no std::dynamic_pointer_cast or
          std::static_pointer_cast of a locked weak pointer
          (`dynamic_pointer_cast<X>(weak.lock())`). A weak pointer is made
          with the type its user needs (a responder's weakSelf<T>(),
          fnd::weakOf), so that nothing is cast when it is locked.

        - dropped results: no `(void)` or `static_cast<void>` cast whose value
          is the call of a function the tree declares to return a Result. Such
          a Result is handled, handed on with FND_TRY, or ended with
          fnd::logIfFailed, which says in the log what failed.

A function counts as returning a Result when any file of the tree declares
or defines it as `Result<...> name(` (qualified or not): the check reads
names, not types, so a function of another class that shares such a name is
held to the rule too.
"""

import argparse
import os
import re
import sys

from docs_support import matching, report

SOURCE_SUFFIXES = (".h", ".c", ".cpp")
RESULT_FUNCTION = re.compile(r"\bResult\s*<[^;{}()]*?>\s+(?:[A-Za-z_]\w*\s*::\s*)*([A-Za-z_]\w*)\s*\(")
POINTER_CAST = re.compile(r"\b(dynamic|static)_pointer_cast\s*<")
VOID_CAST = re.compile(r"\(\s*void\s*\)|\bstatic_cast\s*<\s*void\s*>\s*\(")
LOCKED = re.compile(r"(?:\.|->)\s*lock\s*\(\s*\)\s*$")
CALLEE = re.compile(r"([A-Za-z_]\w*)\s*$")


def blank_comments_and_strings(text):
    """The text with comments and string and character literals turned to
    spaces, newlines kept, so that offsets and line numbers stay true."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            delimiter = text[i + 2:text.find("(", i + 2)]
            end = text.find(")" + delimiter + '"', i)
            end = n if end < 0 else end + len(delimiter) + 2
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):  # 1'000 is a digit separator
            end = i + 1
            while end < n and text[end] != c and text[end] != "\n":
                end += 2 if text[end] == "\\" else 1
            end = min(end + 1, n)
        else:
            out.append(c)
            i += 1
            continue
        out.append(re.sub(r"[^\n]", " ", text[i:end]))
        i = end
    return "".join(out)


def top_level(expression):
    """The expression with everything inside its parentheses dropped:
    `a::b(c(d)).e(f)` becomes `a::b().e()`."""
    out, depth = [], 0
    for c in expression:
        if c == ")":
            depth -= 1
        if depth == 0:
            out.append(c)
        if c == "(":
            depth += 1
    return "".join(out)


def cast_operand(code, end):
    """The expression a `(void)` ending at `end` casts: up to the `;`, `,` or
    unmatched `)` that ends it."""
    depth, i = 0, end
    while i < len(code):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif c in ";," and depth == 0:
            break
        i += 1
    return code[end:i]


def source_files(root, excluded):
    for folder, subfolders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        subfolders[:] = sorted(
            s for s in subfolders
            if not s.startswith(".") and not s.startswith("build")
            and os.path.normpath(os.path.join(relative, s)) not in excluded)
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    yield os.path.relpath(path, root), blank_comments_and_strings(f.read())


def weak_downcasts(path, code):
    for m in POINTER_CAST.finditer(code):
        type_end = matching(code, m.end() - 1, "<", ">") + 1
        rest = code[type_end:].lstrip()
        if not rest.startswith("("):
            continue
        open_at = len(code) - len(rest)
        argument = code[open_at + 1:matching(code, open_at)]
        if LOCKED.search(argument):
            line = code.count("\n", 0, m.start()) + 1
            yield (f"{path}:{line}: std::{m.group(1)}_pointer_cast of a locked weak pointer: make the weak pointer "
                   f"of the type it is used as (weakSelf<T>(), fnd::weakOf) instead of casting it when locked")


def dropped_results(path, code, result_functions):
    for m in VOID_CAST.finditer(code):
        if m.group(0).startswith("static_cast"):
            operand = code[m.end():matching(code, m.end() - 1)]
        else:
            operand = cast_operand(code, m.end())
        shape = top_level(operand).rstrip()
        if not shape.endswith("()"):
            continue
        callee = CALLEE.search(shape[:-2])
        if callee and callee.group(1) in result_functions:
            line = code.count("\n", 0, m.start()) + 1
            yield (f"{path}:{line}: the Result of {callee.group(1)} is dropped by a cast to void: handle it, "
                   f"hand it on with FND_TRY, or end it with fnd::logIfFailed")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", required=True)
    parser.add_argument("--exclude", nargs="*", default=[], help="folders of the tree, relative to it")
    args = parser.parse_args()
    excluded = {os.path.normpath(e) for e in args.exclude}
    files = list(source_files(args.root, excluded))
    result_functions = {name for _, code in files for name in RESULT_FUNCTION.findall(code)}
    problems = []
    for path, code in files:
        problems += weak_downcasts(path, code)
        problems += dropped_results(path, code, result_functions)
    return report("style", problems,
                  f"{len(files)} files: no weak pointer cast when locked, no Result of the "
                  f"{len(result_functions)} functions that return one dropped")


if __name__ == "__main__":
    sys.exit(main())
