"""What the documentation checks share: reading a page's tables, matching brackets in code, and the
verdict."""

import re


def table_rows(numbered_lines, heading):
    """(line number, cells) of each row of the tables whose first column is
    headed `heading` (case and punctuation aside), header and rule left out."""
    in_table = False
    for number, line in numbered_lines:
        if not line.startswith("|"):
            in_table = False
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if re.fullmatch(rf"\W*{heading}\W*", cells[0], re.I):
            in_table = True
        elif in_table and not re.fullmatch(r"[-: ]*", cells[0]):
            yield number, cells


def matching(text, open_at, opening="(", closing=")"):
    """The index of the bracket closing the one at open_at (strings blanked), -1 when none does."""
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == opening:
            depth += 1
        elif text[i] == closing:
            depth -= 1
            if depth == 0:
                return i
    return -1


def report(check, problems, summary):
    """Prints each problem and a last line; the exit status: 1 on any problem."""
    for problem in problems:
        print(problem)
    if problems:
        print(f"{check}: {len(problems)} problem(s)")
        return 1
    print(f"{check}: {summary}")
    return 0
