#!/usr/bin/python3
"""The settings reference check: every key the code reads from settings.conf
is documented in docs/settings.md, and every key documented there is read.

    check_settings.py --source <tree> --reference <docs/settings.md> [--exclude folder ...]

The code is scanned, not run. A read is a call of a `fnd::Settings` accessor
(string, path, real, integer, boolean, has, host, url) on `Settings::shared()` or on a
variable or parameter of type `Settings&`. Its key is worked out from the
argument: a string literal; a constant initialised with one (`inline
constexpr std::string_view kHostSetting = "..."`, a class's static member,
named plainly or qualified); a concatenation of those; a range-for variable
over a braced list of them; a parameter of the enclosing function, followed
to every call of that function; an element of a key list member of an
aggregate (`ServiceSetup::requiredKeys`), followed to every initialiser of it;
or the `key` field of an element of such a list of keyed items
(`ServiceSetup::addressKeys`, each item `{key, ...}`).
A read whose key cannot be worked out, and a `Settings::shared()` that is
neither read from nor bound to a variable, fail the check: a new way of
reading a key must be made visible here, never silently skipped.

The reference's keys are the backticked names in the first cell of its
tables whose first column is headed "key". Keys listed in a ServiceSetup's
`requiredKeys` (the keys a missing-settings alert names) must appear in a
paragraph of the reference that starts with "Required" too.
"""

import argparse
import os
import re
import sys

from docs_support import matching, report, table_rows

ACCESSORS = ("string", "path", "real", "integer", "boolean", "has", "host", "url")
# Aggregates whose member lists keys that are read, and are required by the
# service they describe: (type, member).
KEY_LISTS = (("ServiceSetup", "requiredKeys"),)
# Aggregates whose member lists items whose first field is a key that is
# read (not required): (type, member, field).
KEYED_ITEM_LISTS = (("ServiceSetup", "addressKeys", "key"),)
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
MAX_DEPTH = 6

IDENT = r"[A-Za-z_]\w*"
QUALIFIED = rf"(?:{IDENT}::)*{IDENT}"
LITERALS = r'(?:"(?:[^"\\\n]|\\.)*"\s*)+'


class Unresolved(Exception):
    pass


TOKENS = re.compile(r'R"([^(\s]*)\((?:.|\n)*?\)\1"|//[^\n]*|/\*(?:.|\n)*?\*/|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'')


def blank_comments(text):
    """The text with comments blanked (newlines kept), strings left alone."""
    return TOKENS.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)) if m.group(0).startswith("/") else m.group(0), text)


def blank_strings(text):
    """The text (comments already blanked) with string contents blanked, for brace counting."""
    return re.sub(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'', lambda m: '"' + " " * (len(m.group(0)) - 2) + '"', text)


def literal_value(literals):
    parts = re.findall(r'"((?:[^"\\\n]|\\.)*)"', literals)
    return "".join(bytes(p, "utf-8").decode("unicode_escape") for p in parts)


def split_top_level(text):
    """Comma-separated parts of an argument list, ignoring commas inside brackets."""
    parts, depth, start = [], 0, 0
    plain = blank_strings(text)
    for i, c in enumerate(plain):
        if c in "([{<":
            depth += 1 if c != "<" or re.match(r"[\w:]", plain[i - 1:i] or " ") else 0
        elif c in ")]}>":
            depth -= 1 if c != ">" or depth > 0 else 0
        elif c == "," and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return [p.strip() for p in parts] if text.strip() else []


class SourceFile:
    def __init__(self, root, path):
        self.path = path
        self.name = os.path.relpath(path, root)
        with open(path, encoding="utf-8", errors="replace") as f:
            self.text = blank_comments(f.read())
        self.plain = blank_strings(self.text)
        self.includes = re.findall(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', self.text, re.M)
        self.scopes = self._scopes()

    def line(self, offset):
        return self.text.count("\n", 0, offset) + 1

    def where(self, offset):
        return f"{self.name}:{self.line(offset)}"

    def _scopes(self):
        """(open, close, kind, name) of every brace block: kind "namespace",
        "class" or None (any other block); name "" for an anonymous namespace."""
        blocks, stack, last = [], [], -1
        header = re.compile(rf"\b(namespace|class|struct|union)\s*({IDENT})?[^;{{}}()]*$")
        for delimiter in re.finditer(r"[;{}]", self.plain):
            i, c = delimiter.start(), delimiter.group(0)
            if c == "{":
                m = header.search(self.plain, last + 1, i)
                kind = None if not m else "namespace" if m.group(1) == "namespace" else "class"
                stack.append((i, kind, (m.group(2) or "") if m else None))
            elif c == "}" and stack:
                opened, kind, name = stack.pop()
                blocks.append((opened, i, kind, name))
            last = i
        return sorted(blocks)

    def blocks_around(self, offset):
        return [(kind, name) for opened, closed, kind, name in self.scopes if opened < offset < closed and kind]

    def scope_path(self, offset):
        """The names of the namespaces and classes around offset, outermost first."""
        return [name for kind, name in self.blocks_around(offset)]

    def statement_end(self, close_paren):
        """Where the statement after a for's or if's closing parenthesis ends."""
        rest = re.match(r"\s*", self.plain[close_paren + 1:])
        at = close_paren + 1 + rest.end()
        if at < len(self.plain) and self.plain[at] == "{":
            return matching(self.plain, at, "{", "}")
        end = self.plain.find(";", at)
        return len(self.plain) if end < 0 else end

    def range_for_declaring(self, name, offset):
        """(where the loop's header starts, range expression) of the innermost
        range-for whose body holds offset and whose variable is `name`, or None."""
        for loop in reversed(list(re.finditer(rf"\bfor\s*\(", self.plain[:offset]))):
            close = matching(self.plain, loop.end() - 1)
            if close < 0 or close > offset or self.statement_end(close) < offset:
                continue
            declared = re.match(rf"[^;()]*?\b{name}\s*:(?!:)\s*", self.plain[loop.end():close])
            if declared:
                return loop.end(), self.text[loop.end() + declared.end():close].strip()
        return None


class Scanner:
    def __init__(self, root, excluded):
        self.root = root
        self.files = []
        for folder, dirs, names in os.walk(root):
            rel = os.path.relpath(folder, root)
            dirs[:] = sorted(d for d in dirs if not d.startswith(".") and
                             os.path.normpath(os.path.join(rel, d)) not in excluded)
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    self.files.append(SourceFile(root, os.path.join(folder, name)))
        self.constants = {}
        definition = re.compile(rf"\b(?:constexpr|const)\b[^;={{}}()]*?\b({IDENT})\s*(?:\[\s*\])?\s*(?:=\s*|\{{\s*)({LITERALS})\s*[;}},]")
        for source in self.files:
            for m in definition.finditer(source.text):
                # A constant inside a function counts only there.
                block = [(opened, closed) for opened, closed, kind, _ in source.scopes
                         if kind is None and opened < m.start() < closed]
                self.constants.setdefault(m.group(1), []).append(
                    (literal_value(m.group(2)), source, m.start(1), block[-1] if block else None))
        self.reads = {}      # key -> [where]
        self.required = {}   # key -> [where]
        self.problems = []

    # ---- where keys come from

    def reachable(self, source):
        """The files source includes, directly or not (itself first)."""
        seen, todo = [source], [source]
        while todo:
            current = todo.pop()
            for included in current.includes:
                for other in self.files:
                    if other not in seen and other.path.endswith("/" + included):
                        seen.append(other)
                        todo.append(other)
        return seen

    def constant(self, qualified, source, offset):
        """The value of the constant `qualified` seen from source, or None."""
        names = qualified.split("::")
        candidates = [c for c in self.constants.get(names[-1], [])
                      if c[3] is None or (c[1] is source and c[3][0] < offset < c[3][1])]
        qualifier = [n for n in names[:-1] if n]
        if qualifier:
            candidates = [c for c in candidates if c[1].scope_path(c[2])[-len(qualifier):] == qualifier] or \
                [c for c in candidates if c[1].scope_path(c[2])[-1:] == qualifier[-1:]]
        for narrowing in (lambda c: True, lambda c: c[1] is source, lambda c: c[1] in self.reachable(source)):
            if len({c[0] for c in candidates}) <= 1:
                break
            candidates = [c for c in candidates if narrowing(c)] or candidates
        values = {c[0] for c in candidates}
        if len(values) > 1:
            raise Unresolved(f"{qualified} names constants of different values ({', '.join(sorted(values))})")
        return values.pop() if values else None

    def resolve(self, expression, source, offset, depth=0):
        """Every key the expression at offset of source may hold."""
        if depth > MAX_DEPTH:
            raise Unresolved(f"{expression} is passed on too many times")
        expression = expression.strip()
        wrapped = re.fullmatch(r"(?:std::)?string(?:_view)?\s*\((.*)\)", expression, re.S)
        if wrapped:
            return self.resolve(wrapped.group(1), source, offset, depth)
        parts = [p for p in re.split(r"\+", blank_strings(expression))]
        if len(parts) > 1:
            keys, at = [""], 0
            for part in parts:
                piece = expression[at:at + len(part)]
                at += len(part) + 1
                keys = [k + tail for k in keys for tail in self.resolve(piece, source, offset, depth)]
            return keys
        if re.fullmatch(LITERALS, expression):
            return [literal_value(expression)]
        field = re.fullmatch(rf"({IDENT})\s*\.\s*({IDENT})", expression)
        if field:
            keys = self.loop_item_field(field.group(1), field.group(2), source, offset, depth)
            if keys is not None:
                return keys
        if not re.fullmatch(QUALIFIED, expression):
            raise Unresolved(f"cannot tell which key {expression} is")
        if "::" not in expression:
            keys = self.variable(expression, source, offset, depth)
            if keys is not None:
                return keys
        value = self.constant(expression, source, offset)
        if value is None:
            raise Unresolved(f"cannot tell which key {expression} is: no constant, loop or parameter of that name")
        return [value]

    def variable(self, name, source, offset, depth):
        """The keys a variable may hold (a range-for's, or a parameter's), or
        None when name is neither."""
        loop = source.range_for_declaring(name, offset)
        if loop is not None:
            loop_start, rng = loop
            if rng.startswith("{") and rng.endswith("}"):
                return [k for item in split_top_level(rng[1:-1]) for k in self.resolve(item, source, loop_start, depth + 1)]
            for type_name, member in KEY_LISTS:
                if re.fullmatch(rf"(?:{IDENT}\s*(?:\.|->)\s*)?{member}", rng):
                    return self.key_list(type_name, member, depth)
            raise Unresolved(f"cannot tell which keys the loop over {rng} reads")
        header = self.enclosing_function(name, source, offset)
        if header is None:
            return None
        start, function, index, file_local = header
        keys, calls = [], 0
        for other in ([source] if file_local else self.files):
            for at, arguments in self.calls(function, other, skip=(source, start)):
                calls += 1
                if index >= len(arguments):
                    raise Unresolved(f"{other.where(at)}: {function} is called without its key")
                keys += self.resolve(arguments[index], other, at, depth + 1)
        if not calls:
            raise Unresolved(f"{name} is a parameter of {function}, which nothing calls")
        return keys

    def loop_item_field(self, name, field, source, offset, depth):
        """The keys `name.field` may hold when name is a range-for's variable
        over a list of keyed items, or None when it is no such variable."""
        loop = source.range_for_declaring(name, offset)
        if loop is None:
            return None
        rng = loop[1]
        for type_name, member, key_field in KEYED_ITEM_LISTS:
            if key_field == field and re.fullmatch(rf"(?:{IDENT}\s*(?:\.|->)\s*)?{member}", rng):
                return self.key_list(type_name, member, depth, keyed_items=True)
        raise Unresolved(f"cannot tell which keys {name}.{field} of the loop over {rng} reads")

    def enclosing_function(self, name, source, offset):
        """(start, function, parameter index, file-local) of the innermost
        function defined around offset that takes a parameter `name`, or None."""
        text = source.plain
        best = None
        for m in re.finditer(rf"({QUALIFIED})\s*\(", text[:offset]):
            if m.group(1) in ("if", "for", "while", "switch", "catch", "return", "sizeof", "decltype"):
                continue
            close = matching(text, m.end() - 1)
            if close < 0 or close > offset:
                continue
            body = re.match(r"\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:->\s*[\w:<>\s]+?)?\s*(?::[^{;]*)?\{",
                            text[close + 1:])
            if not body or matching(text, close + body.end(), "{", "}") < offset:
                continue
            for index, parameter in enumerate(split_top_level(source.text[m.end():close])):
                declared = re.sub(r"\s*=.*$", "", parameter, flags=re.S)
                if re.search(rf"[\w>&*]\s*\b{name}$", declared):
                    qualified = "::" in m.group(1)
                    around = source.blocks_around(m.start())
                    prefix = text[max(text.rfind(";", 0, m.start()), text.rfind("}", 0, m.start()),
                                      text.rfind("{", 0, m.start())) + 1:m.start()]
                    file_local = ("namespace", "") in around or (
                        re.search(r"\bstatic\b", prefix) is not None and not qualified and
                        not any(kind == "class" for kind, _ in around))
                    best = (m.start(), m.group(1).split("::")[-1], index, file_local)
        return best

    def calls(self, function, source, skip):
        """(offset, arguments) of each call of function in source; the
        definition at skip and declarations are left out."""
        text = source.plain
        if function not in text:
            return
        for m in re.finditer(rf"(?<![\w])({IDENT}\s*(?:::|\.|->)\s*)*{function}\s*\(", text):
            if (source, m.start()) == skip or (source is skip[0] and m.start() <= skip[1] <= m.end()):
                continue
            before = text[:m.start()].rstrip()
            previous = re.search(r"(\w+|[>&*])$", before)
            if previous and previous.group(1) not in ("return", "co_return", "else", "case", "do"):
                continue  # a declaration or definition: a type precedes the name
            close = matching(text, m.end() - 1)
            if close < 0:
                continue
            yield m.start(), split_top_level(source.text[m.end():close])

    def key_list(self, type_name, member, depth, keyed_items=False):
        """Every key of every initialiser of type_name's member list: its
        elements, or with keyed_items the first field of each element (such
        keys are not required ones)."""
        members = None
        for source in self.files:
            m = re.search(rf"\b(?:struct|class)\s+{type_name}\b[^;{{]*\{{", source.plain)
            if not m:
                continue
            close = matching(source.plain, m.end() - 1, "{", "}")
            declarations = [d.strip() for d in source.plain[m.end():close].split(";")]
            data = [d for d in declarations if d and "(" not in d and not d.startswith(("using", "friend", "static"))]
            names = [re.search(rf"({IDENT})\s*(?:=.*|\{{.*)?$", d, re.S).group(1) for d in data]
            if member in names:
                members = names
                break
        if members is None:
            raise Unresolved(f"no aggregate {type_name} with a member {member}")
        index = members.index(member)
        keys = []
        for source in self.files:
            for m in re.finditer(rf"\b{type_name}\b(?:\s+{IDENT})?\s*\{{", source.plain):
                close = matching(source.plain, m.end() - 1, "{", "}")
                items = split_top_level(source.text[m.end():close])
                designated = [i for i in items if i.startswith(".")]
                if designated:
                    chosen = [re.sub(rf"^\.{member}\s*=\s*", "", i) for i in designated
                              if re.match(rf"\.{member}\s*=", i)]
                else:
                    chosen = items[index:index + 1]
                for item in chosen:
                    if not (item.startswith("{") and item.endswith("}")):
                        raise Unresolved(f"{source.where(m.start())}: the {member} of this {type_name} is no braced list")
                    for key_expression in split_top_level(item[1:-1]):
                        if keyed_items:
                            braced = re.fullmatch(rf"(?:{QUALIFIED}\s*)?\{{(.*)\}}", key_expression, re.S)
                            if not braced or not split_top_level(braced.group(1)):
                                raise Unresolved(f"{source.where(m.start())}: an item of the {member} of this "
                                                 f"{type_name} is no braced {{key, ...}}")
                            key_expression = split_top_level(braced.group(1))[0]
                        for key in self.resolve(key_expression, source, m.start(), depth + 1):
                            keys.append(key)
                            if not keyed_items:
                                self.required.setdefault(key, []).append(source.where(m.start()))
        return keys

    # ---- the reads

    def scan(self):
        receiver = r"(?<![\w:])(?:fnd::)?Settings::(?:shared|fromText)\s*\("
        accessor = rf"\s*(?:\.|->)\s*(?:{'|'.join(ACCESSORS)})\s*\("
        for source in self.files:
            text = source.plain
            if re.search(r"\bclass\s+Settings\b|\bSettings::shared\s*\(\s*\)\s*\{", text):
                continue  # the settings class itself
            variables = set(re.findall(rf"\bSettings\s*[&*]\s*({IDENT})", text))
            variables |= set(re.findall(rf"\b(?:auto|(?:fnd::)?Settings)\s*&?\s*({IDENT})\s*=\s*{receiver}", text))
            for m in re.finditer(receiver, text):
                close = matching(text, m.end() - 1)
                after = re.match(accessor, text[close + 1:])
                if after:
                    self.read(source, close + after.end())
                    continue
                bound = re.search(rf"\b({IDENT})\s*=\s*$", text[:m.start()])
                if not bound or bound.group(1) not in variables:
                    self.problems.append(
                        f"{source.where(m.start())}: the settings are used in a way this check cannot follow")
            for variable in variables:
                for m in re.finditer(rf"(?<![\w.>]){variable}{accessor}", text):
                    self.read(source, m.end() - 1)
        return self

    def read(self, source, open_paren):
        close = matching(source.plain, open_paren)
        arguments = split_top_level(source.text[open_paren + 1:close])
        if not arguments:
            self.problems.append(f"{source.where(open_paren)}: a settings read without a key")
            return
        try:
            for key in self.resolve(arguments[0], source, open_paren):
                self.reads.setdefault(key, []).append(source.where(open_paren))
        except Unresolved as problem:
            self.problems.append(f"{source.where(open_paren)}: cannot tell which key this settings read reads: {problem}")


def documented_keys(reference):
    """(key -> line) of the reference's tables headed "key", the keys of its
    "Required" paragraphs, and the problems met (a key documented twice)."""
    documented, required, problems = {}, set(), []
    with open(reference, encoding="utf-8") as f:
        lines = list(enumerate(f.read().split("\n"), 1))
    in_required = False
    for _, line in lines:
        # A paragraph that starts with "Required" lists required keys.
        in_required = bool(re.match(r"\W*Required\b", line)) or (in_required and line.strip() != "")
        if in_required:
            required |= set(re.findall(r"`([a-z][a-z0-9_]*)`", line))
    for number, cells in table_rows(lines, "key"):
        for key in re.findall(r"`([^`]+)`", cells[0]):
            if key in documented:
                problems.append(f"{reference}:{number}: {key} is documented twice (also on line {documented[key]})")
            documented[key] = number
    return documented, required, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--exclude", nargs="*", default=[])
    args = parser.parse_args()

    scanner = Scanner(args.source, {os.path.normpath(e) for e in args.exclude}).scan()
    documented, required, problems = documented_keys(args.reference)
    problems = scanner.problems + problems
    name = os.path.basename(args.reference)
    for key in sorted(set(scanner.reads) - set(documented)):
        problems.append(f"{key} is read ({', '.join(sorted(set(scanner.reads[key])))}) but not documented in {name}")
    for key in sorted(set(documented) - set(scanner.reads)):
        problems.append(f"{key} is documented in {name} (line {documented[key]}) but read nowhere")
    for key in sorted(set(scanner.required) - required):
        problems.append(f"{key} is required by {', '.join(sorted(set(scanner.required[key])))} "
                        f"but in no \"Required\" paragraph of {name}")
    return report("settings", problems, f"the {len(scanner.reads)} keys the code reads are the keys {name} documents")


if __name__ == "__main__":
    sys.exit(main())
