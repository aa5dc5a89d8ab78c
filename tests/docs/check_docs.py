#!/usr/bin/python3
"""Checks of the repository's documentation.

    check_docs.py links --root <tree> <file or folder of .md files>...
        Every relative link (and image) of the given pages points at a file or
        folder of the tree, and every anchor at a heading of the page it
        names, with GitHub's anchors: the heading's text lower-cased, spaces
        turned to '-', punctuation dropped, a repeated heading's anchor
        followed by -1, -2, ... Links to other sites are not followed. A line
        that opens or closes a merge conflict ("<<<<<<< ", ">>>>>>> ") fails
        the page: markdown compiles nothing, so nothing else would notice.

    check_docs.py paths --root <tree> <file or folder of .md files>...
        Every backticked path of the given pages' prose names a file or folder
        of the tree, so that a file moved or renamed cannot leave a page
        behind. A backticked text is a path when it is a run of names joined
        by '/' (letters, digits, "_-.+@", '*' as a shell wildcard, a '/' at
        the end for a folder) and
          - its first name is an entry of the tree's top folder: it is read
            from there, as a file, a folder, a wildcard, or a file's name
            without its extension (a class's pair, a program built from a
            source: `tests/support/TestHome`); or
          - its last name has a source's or a page's extension (.cpp, .h, .c,
            .py, .md, .cmake): some file of the tree ends with it, as a page
            names the files of the folder it describes (`PP_Sepia.cpp`).
        Anything else is no file of the repository (the user's folders at
        run time, a web address's path, a MIME type, a placeholder such as
        `<name>`) and is left alone, as are fenced code blocks.

    check_docs.py prose --root <tree> <file or folder of .md files>...
        The given pages read in one pass: no paragraph of prose runs over 150
        words and no sentence over 60. A paragraph is a run of lines between
        blank lines, headings, tables and fenced code; each item of a list is
        one. A link counts as its text; a sentence ends at '.', '!' or '?'
        before white space or the paragraph's end, but after "e.g", "i.e",
        "cf", "vs" and "etc".

    check_docs.py folders --root <tree> --map <ARCHITECTURE.md>
        The map's folder table (the table whose first column is headed
        "folder") names every top-level folder of the tree once, one folder a
        row, each row with a link to the page that describes it; hidden
        folders and what git ignores (the build folders) are left out.
"""

import argparse
import fnmatch
import glob
import os
import re
import subprocess
import sys
import urllib.parse

from docs_support import report, table_rows

FENCE = re.compile(r"^\s*(```|~~~)")
INLINE_CODE = re.compile(r"(`+)(?:.|\n)*?\1")
LINK = re.compile(r"!?\[((?:[^\[\]]|\[[^\]]*\])*)\]\(\s*<?([^()<>\s]*(?:\([^()\s]*\)[^()<>\s]*)*)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+\"[^\"]*\")?\s*$")
HEADING = re.compile(r"^\s{0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
CONFLICT_MARKER = re.compile(r"^(<{7}|>{7})( |$)")
HTML_ANCHOR = re.compile(r"<a\s+(?:name|id)=\"([^\"]+)\"", re.I)
# A backticked path: names of letters, digits and "_-.+@" ('*' a wildcard)
# joined by '/', none of them "." or "..", perhaps a '/' at the end.
INLINE_CODE_TEXT = re.compile(r"(`+)(.+?)\1")
PATH = re.compile(r"(?:[\w@+*-]|\.[\w*])[\w.@+*-]*(?:/(?:[\w@+*-]|\.[\w*])[\w.@+*-]*)*/?")
SOURCE_EXTENSIONS = {".cpp", ".h", ".c", ".py", ".md", ".cmake"}


def prose_lines(text):
    """(line number, line) of the lines outside fenced code blocks."""
    fenced = None
    for number, line in enumerate(text.split("\n"), 1):
        m = FENCE.match(line)
        if m:
            fenced = None if fenced == m.group(1) else fenced or m.group(1)
            continue
        if fenced is None:
            yield number, line


def slug(heading):
    """GitHub's anchor of a heading."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link's text only
    text = re.sub(r"<[^>]+>", "", text).replace("`", "")
    text = re.sub(r"[^\w\- ]", "", text.lower())
    return text.replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        found, counts = set(), {}
        for _, line in prose_lines(text):
            m = HEADING.match(line)
            if m:
                base = slug(m.group(2))
                n = counts.get(base, 0)
                counts[base] = n + 1
                found.add(base if n == 0 else f"{base}-{n}")
            found |= set(HTML_ANCHOR.findall(line))
        cache[path] = found
    return cache[path]


def links_of(text):
    """(line number, target) of every link of a page's prose."""
    for number, line in prose_lines(text):
        m = REFERENCE.match(line)
        if m:
            yield number, m.group(1)
            continue
        for link in LINK.finditer(INLINE_CODE.sub(lambda c: " " * len(c.group(0)), line)):
            yield number, link.group(2)


def read_pages(root, pages):
    """(path, name in the tree, text) of each page."""
    for page in pages:
        with open(page, encoding="utf-8") as f:
            yield page, os.path.relpath(page, root), f.read()


def check_links(root, pages):
    root = os.path.realpath(root)
    problems, count = [], 0
    for page, name, text in read_pages(root, pages):
        for number, line in enumerate(text.splitlines(), 1):
            if CONFLICT_MARKER.match(line):
                problems.append(f"{name}:{number}: a merge conflict's marker is left in the page")
        for number, target in links_of(text):
            if re.match(r"[A-Za-z][A-Za-z0-9+.-]*:", target):
                continue  # another site, or mail
            count += 1
            where = f"{name}:{number}: the link to {target}"
            path, _, anchor = target.partition("#")
            path = urllib.parse.unquote(path)
            resolved = os.path.realpath(os.path.join(os.path.dirname(page), path)) if path else os.path.realpath(page)
            if os.path.commonpath([resolved, root]) != root:
                problems.append(f"{where} leaves the repository")
            elif not os.path.exists(resolved):
                problems.append(f"{where} names a file that does not exist ({os.path.relpath(resolved, root)})")
            elif anchor and (not resolved.endswith(".md") or os.path.isdir(resolved)):
                problems.append(f"{where} has an anchor, but {os.path.relpath(resolved, root)} is no page")
            elif anchor and urllib.parse.unquote(anchor) not in anchors(resolved):
                problems.append(f"{where} names a heading that {os.path.relpath(resolved, root)} does not have")
    return problems, f"the {count} relative links of {len(pages)} pages point at files and headings that exist"


def tree_entries(root):
    """The tree's files and folders (folders with a '/' at the end), relative
    to `root`, git's ignored top-level folders and hidden folders left out."""
    entries = {f for f in os.listdir(root) if os.path.isfile(os.path.join(root, f))}
    for top in top_level_folders(root):
        for folder, folders, files in os.walk(os.path.join(root, top)):
            folders[:] = [d for d in folders if not d.startswith(".")]
            relative = os.path.relpath(folder, root)
            entries.add(relative + "/")
            entries.update(os.path.join(relative, f) for f in files)
    return entries


def resolves_from_root(root, path):
    """Whether `path`, read from the tree's top, names a file or folder: as it
    stands, as a wildcard, or as a file's name without its extension."""
    named = path.rstrip("/")
    pattern = os.path.join(glob.escape(root), named if "*" in named else glob.escape(named))
    found = glob.glob(pattern) + glob.glob(pattern + ".*")
    if path.endswith("/"):
        found = [f for f in found if os.path.isdir(f)]
    return bool(found)


def ends_some_file(entries, path):
    """Whether some file of the tree ends with the names of `path`."""
    if "*" in path:
        return any(fnmatch.fnmatchcase(e, path) or fnmatch.fnmatchcase(e, "*/" + path) for e in entries)
    return any(e == path or e.endswith("/" + path) for e in entries)


def backticked_paths(text):
    """(line number, path) of every backticked path of a page's prose."""
    for number, line in prose_lines(text):
        for code in INLINE_CODE_TEXT.finditer(line):
            quoted = code.group(2).strip()
            if PATH.fullmatch(quoted):
                yield number, quoted


def check_paths(root, pages):
    root = os.path.realpath(root)
    # The top folder's files and folders, the hidden ones (`.ci/`) too, but
    # not the build folders git ignores.
    hidden = {e for e in os.listdir(root) if e.startswith(".") and e != ".git"}
    top = {e for e in os.listdir(root) if os.path.isfile(os.path.join(root, e))} | set(top_level_folders(root)) | hidden
    entries = tree_entries(root)
    problems, count = [], 0
    for _, name, text in read_pages(root, pages):
        for number, path in backticked_paths(text):
            first = path.split("/")[0]
            extension = os.path.splitext(path.rstrip("/").split("/")[-1])[1]
            if first in top:
                count += 1
                if not resolves_from_root(root, path):
                    problems.append(f"{name}:{number}: `{path}` names no file or folder of the repository")
            elif extension in SOURCE_EXTENSIONS:
                count += 1
                if not ends_some_file(entries, path):
                    problems.append(f"{name}:{number}: `{path}` is the name of no file of the repository")
    return problems, f"the {count} backticked paths of {len(pages)} pages name files and folders that exist"


MAX_PARAGRAPH_WORDS = 150
MAX_SENTENCE_WORDS = 60
LIST_ITEM = re.compile(r"^\s*(?:[-*+]|\d+[.)])\s+")
LINK_TEXT = re.compile(r"!?\[((?:[^\[\]]|\[[^\]]*\])*)\]\([^)]*\)")
SENTENCE_END = re.compile(r"[.!?][)\"'*_`]*$")
ABBREVIATION = re.compile(r"(?:^|\W)(?:e\.g|i\.e|cf|vs|etc)\.[)\"'*_`]*$")


def paragraphs(text):
    """Each paragraph of a page's prose, as its words, each with its line number."""
    fenced, words = None, []
    for number, line in enumerate(text.split("\n"), 1):
        fence = FENCE.match(line)
        if fence:
            fenced = None if fenced == fence.group(1) else fenced or fence.group(1)
        breaks = fence or fenced or not line.strip() or line.lstrip().startswith(("|", "<!--")) or HEADING.match(line)
        if words and (breaks or LIST_ITEM.match(line)):
            yield words
            words = []
        if not breaks:
            # A link counts as its text, which may run over into the next line.
            words += [(number, word) for word in LINK_TEXT.sub(r"\1", LIST_ITEM.sub("", line, count=1)).split()]
    if words:
        yield words


def sentences(words):
    """Each sentence of a paragraph's (line number, word) pairs."""
    sentence = []
    for number, word in words:
        sentence.append((number, word))
        if SENTENCE_END.search(word) and not ABBREVIATION.search(word):
            yield sentence
            sentence = []
    if sentence:
        yield sentence


def check_prose(root, pages):
    problems, count = [], 0
    for _, name, text in read_pages(os.path.realpath(root), pages):
        for words in paragraphs(text):
            count += 1
            if len(words) > MAX_PARAGRAPH_WORDS:
                problems.append(f"{name}:{words[0][0]}: a paragraph of {len(words)} words, over "
                                f"{MAX_PARAGRAPH_WORDS}: split it")
            for sentence in sentences(words):
                if len(sentence) > MAX_SENTENCE_WORDS:
                    opening = " ".join(word for _, word in sentence[:6])
                    problems.append(f"{name}:{sentence[0][0]}: a sentence of {len(sentence)} words, over "
                                    f"{MAX_SENTENCE_WORDS} (\"{opening} ...\"): split it")
    return problems, (f"the {count} paragraphs of {len(pages)} pages hold at most {MAX_PARAGRAPH_WORDS} words, "
                      f"their sentences at most {MAX_SENTENCE_WORDS}")


def top_level_folders(root):
    folders = sorted(d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d)) and not d.startswith("."))
    try:
        ignored = subprocess.run(["git", "-C", root, "check-ignore", "--stdin"], input="\n".join(folders),
                                 capture_output=True, text=True, check=False)
        if ignored.returncode in (0, 1):
            return [d for d in folders if d not in ignored.stdout.split("\n")]
    except OSError:
        pass
    return [d for d in folders if d != "build"]


def check_folders(root, map_page):
    with open(map_page, encoding="utf-8") as f:
        text = f.read()
    name = os.path.basename(map_page)
    rows, problems = {}, []
    for number, cells in table_rows(prose_lines(text), "folder"):
        named = re.findall(r"`([^`/]+)/`", cells[0])
        if len(named) != 1:
            problems.append(f"{name}:{number}: a row of the folder table names {len(named)} folders, not one")
            continue
        folder = named[0]
        if folder in rows:
            problems.append(f"{name}:{number}: {folder}/ is named again (first on line {rows[folder]})")
        rows[folder] = number
        if not LINK.search(" | ".join(cells[1:])):
            problems.append(f"{name}:{number}: {folder}/ has no link to the page that describes it")
        if not os.path.isdir(os.path.join(root, folder)):
            problems.append(f"{name}:{number}: {folder}/ is no folder of the repository")
    if not rows:
        problems.append(f"{name} has no folder table (a table whose first column is headed \"folder\")")
    for folder in top_level_folders(root):
        if folder not in rows:
            problems.append(f"{folder}/ is a top-level folder that the folder table of {name} does not name")
    return problems, f"the folder table of {name} names each top-level folder once, with its page"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    links = commands.add_parser("links")
    links.add_argument("--root", required=True)
    links.add_argument("pages", nargs="+")
    paths = commands.add_parser("paths")
    paths.add_argument("--root", required=True)
    paths.add_argument("pages", nargs="+")
    prose = commands.add_parser("prose")
    prose.add_argument("--root", required=True)
    prose.add_argument("pages", nargs="+")
    folders = commands.add_parser("folders")
    folders.add_argument("--root", required=True)
    folders.add_argument("--map", required=True)
    args = parser.parse_args()

    if args.command in ("links", "paths", "prose"):
        pages = []
        for given in args.pages:
            path = os.path.join(args.root, given)
            if os.path.isdir(path):
                pages += sorted(os.path.join(path, p) for p in os.listdir(path) if p.endswith(".md"))
            else:
                pages.append(path)
        check = {"links": check_links, "paths": check_paths, "prose": check_prose}[args.command]
        problems, checked = check(args.root, pages)
    else:
        problems, checked = check_folders(args.root, args.map)
    return report(f"docs {args.command}", problems, checked)


if __name__ == "__main__":
    sys.exit(main())
