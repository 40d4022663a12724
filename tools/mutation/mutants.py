"""One-line mutants of C++ source: where they can be made and what they read.

Every mutant changes one line of one file. The operators:

  compare    flips a comparison: < <-> <=, > <-> >=, == <-> !=
  constant   moves an integer literal up or down by one
  delete     empties a statement that stores or records (an assignment, or
             a call standing alone as a statement); declarations are kept
  swap       swaps two neighbouring arguments of a call when both are plain
             names or both are numbers

Comments, string and character literals, preprocessor lines and
static_assert lines are never touched: the source is first masked (every
character inside a comment or literal becomes a blank) and the operators
only look at the masked text.
"""

import re
from dataclasses import dataclass

OPERATORS = ("compare", "constant", "delete", "swap")


@dataclass(frozen=True)
class Mutant:
    path: str        # file, relative to the source root
    line: int        # 1-based
    column: int      # 1-based column of the change in the original line
    operator: str
    before: str      # the whole original line (no newline)
    after: str       # the whole mutated line (no newline)

    def key(self):
        return (self.path, self.line, self.column, self.operator, self.after)


# ---------------------------------------------------------------------------
# Masking


def mask_source(text):
    """Returns text with comments and literals blanked, same length and the
    same line breaks, so columns and line numbers stay valid."""
    out = list(text)
    i, n = 0, len(text)

    def blank(a, b):
        for k in range(a, b):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if c == "/" and text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            blank(i, end)
            i = end
        elif c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            blank(i, end)
            i = end
        elif c == '"':
            # Raw string: an R (with an optional encoding prefix) right before.
            m = re.search(r'(?:u8|u|U|L)?R$', text[max(0, i - 3):i])
            if m and not (i - len(m.group(0)) > 0 and
                          _ident_char(text[i - len(m.group(0)) - 1])):
                open_paren = text.find("(", i)
                delim = text[i + 1:open_paren]
                close = text.find(")" + delim + '"', open_paren)
                end = n if close < 0 else close + len(delim) + 2
                blank(i + 1, end - 1)
                i = end
            else:
                i = _skip_quoted(text, i, '"', blank)
        elif c == "'":
            # A digit separator (1'000) is part of a number, not a literal.
            j = i - 1
            while j >= 0 and (_ident_char(text[j]) or text[j] == "'"):
                j -= 1
            if i > 0 and text[j + 1:i][:1].isdigit():
                i += 1
            else:
                i = _skip_quoted(text, i, "'", blank)
        else:
            i += 1
    return "".join(out)


def _ident_char(c):
    return c.isalnum() or c == "_"


def _skip_quoted(text, i, quote, blank):
    j = i + 1
    n = len(text)
    while j < n and text[j] != quote and text[j] != "\n":
        j += 2 if text[j] == "\\" else 1
    end = min(j + 1, n)
    blank(i + 1, max(i + 1, end - 1))
    return end


# ---------------------------------------------------------------------------
# Lines that are never mutated


def skipped_lines(masked_lines):
    """Indexes of preprocessor lines (with their continuations) and of
    static_assert lines."""
    skip = set()
    continuing = False
    for k, line in enumerate(masked_lines):
        stripped = line.strip()
        if continuing or stripped.startswith("#"):
            skip.add(k)
            continuing = line.rstrip().endswith("\\")
            continue
        if "static_assert" in line:
            skip.add(k)
    return skip


# ---------------------------------------------------------------------------
# Operators; each takes (original line, masked line, masked previous code
# line) and yields (column index, mutated line).

_COMPARE = re.compile(r"(?<![<>=!\-])(<=|>=|==|!=|<|>)(?![<>=])")
_FLIP = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}


def _compare(line, masked, _previous):
    for m in _COMPARE.finditer(masked):
        op = m.group(1)
        a, b = m.start(1), m.end(1)
        if masked[:a].rstrip().endswith("operator"):
            continue
        if op in ("<", ">"):
            # A bare < or > is a comparison only with blanks both sides;
            # template brackets (std::vector<int>) are written without.
            if not (a > 0 and masked[a - 1] == " " and
                    b < len(masked) and masked[b] == " "):
                continue
            # `template <` and a cast's brackets.
            if re.search(r"\btemplate\s*$", masked[:a]):
                continue
        yield a, line[:a] + _FLIP[op] + line[b:]


_INTEGER = re.compile(r"(?<![\w.'])(\d+)([uUlLzZ]*)(?![\w.'])")


def _constant(line, masked, _previous):
    for m in _INTEGER.finditer(masked):
        digits = m.group(1)
        if len(digits) > 1 and digits.startswith("0"):
            continue  # octal
        # Not the exponent of a floating literal (1e-5).
        if re.search(r"\d[eE][+-]?$", masked[:m.start()]):
            continue
        value = int(digits)
        a, b = m.start(1), m.end(1)
        for moved in (value + 1, value - 1):
            if moved >= 0:
                yield a, line[:a] + str(moved) + line[b:]


_NOT_STORING = re.compile(
    r"^(return|break|continue|throw|goto|using|typedef|case|default|"
    r"co_return|co_yield|delete|static_assert|namespace|template|"
    r"public|private|protected|friend|extern|else|do)\b")
_ASSIGN = re.compile(r"(?<![=!<>+\-*/%&|^])(=|\+=|-=|\*=|/=|%=|&=|\|=|\^=|<<=|>>=)(?!=)")
_LVALUE = re.compile(r"^[*&]*[A-Za-z_][\w]*(?:(?:\.|->|::)[A-Za-z_]\w*|\[\])*$")
_CALL = re.compile(r"^[A-Za-z_][\w]*(?:(?:\.|->|::)[A-Za-z_]\w*|\[\]|\(\))*\(")
_STATEMENT_ENDS = (";", "{", "}", ":")


def _strip_brackets(s):
    """Blanks what is inside (), [] and {} so that top-level tokens remain."""
    out, depth = [], 0
    for c in s:
        if c in "([{":
            if depth == 0:
                out.append(c)
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                out.append(c)
        elif depth == 0:
            out.append(c)
    return "".join(out)


def _delete(line, masked, previous):
    stripped = masked.strip()
    if not stripped.endswith(";") or stripped.startswith("}"):
        return
    # Only a statement that starts on this line.
    if previous is not None and not previous.rstrip().endswith(_STATEMENT_ENDS):
        return
    if _NOT_STORING.match(stripped) or stripped.count(";") != 1:
        return
    flat = _strip_brackets(stripped[:-1]).strip()
    m = _ASSIGN.search(flat)
    if m:
        target = flat[:m.start()].strip()
        if not _LVALUE.match(target):
            return  # a declaration (a type before the name) or odd code
    elif not _CALL.match(flat) or not flat.endswith(")"):
        return
    indent = len(line) - len(line.lstrip())
    yield indent, line[:indent] + "{}"


_SIMPLE_NAME = re.compile(r"^[A-Za-z_]\w*$")
_SIMPLE_NUMBER = re.compile(r"^-?\d+(\.\d*)?([eE][+-]?\d+)?[uUlLzZfF]*$")
_CALLEE = re.compile(r"([A-Za-z_][\w]*)\s*\($")
# Calls where the order of two arguments does not matter, or which are not
# calls at all.
_NO_SWAP = {"if", "for", "while", "switch", "return", "sizeof", "alignof",
            "decltype", "catch", "min", "max", "swap", "hypot", "equal",
            "static_cast", "reinterpret_cast", "const_cast", "dynamic_cast",
            "noexcept", "requires", "assert"}


def _swap(line, masked, _previous):
    # Argument lists that open and close on this line.
    stack = []
    for k, c in enumerate(masked):
        if c == "(":
            stack.append(k)
        elif c == ")" and stack:
            open_at = stack.pop()
            m = _CALLEE.search(masked[:open_at + 1])
            if not m or m.group(1) in _NO_SWAP:
                continue
            before_name = masked[:m.start(1)].rstrip()
            # `Type name(a, b)` declares; a function definition's header
            # has typed parameters and never passes the simple-argument test.
            if before_name and _ident_char(before_name[-1]) and \
                    not before_name.endswith(("return", "co_return")):
                continue
            yield from _swap_arguments(line, masked, open_at + 1, k)


def _swap_arguments(line, masked, a, b):
    # Split the argument list at top-level commas.
    parts, depth, start = [], 0, a
    for k in range(a, b):
        c = masked[k]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append((start, k))
            start = k + 1
    parts.append((start, b))
    if len(parts) < 2:
        return
    texts = [masked[s:e].strip() for s, e in parts]
    for k in range(len(parts) - 1):
        x, y = texts[k], texts[k + 1]
        if x == y:
            continue
        same_kind = (_SIMPLE_NAME.match(x) and _SIMPLE_NAME.match(y)) or \
                    (_SIMPLE_NUMBER.match(x) and _SIMPLE_NUMBER.match(y))
        if not same_kind or x in ("true", "false", "nullptr") or \
                y in ("true", "false", "nullptr"):
            continue
        (s1, e1), (s2, e2) = parts[k], parts[k + 1]
        xs = s1 + masked[s1:e1].index(x)
        ys = s2 + masked[s2:e2].index(y)
        mutated = line[:xs] + y + line[xs + len(x):ys] + x + line[ys + len(y):]
        yield xs, mutated


_OPERATOR_FUNCTIONS = {"compare": _compare, "constant": _constant,
                       "delete": _delete, "swap": _swap}


# ---------------------------------------------------------------------------


def mutants_of_text(path, text, operators=OPERATORS):
    """Every mutant of one file's text, in the order of the file."""
    lines = text.split("\n")
    masked_lines = mask_source(text).split("\n")
    skip = skipped_lines(masked_lines)
    result = []
    previous = None  # the masked previous line with code on it
    for k, (line, masked) in enumerate(zip(lines, masked_lines)):
        if k not in skip and masked.strip():
            for operator in operators:
                for column, after in _OPERATOR_FUNCTIONS[operator](line, masked, previous):
                    if after != line:
                        result.append(Mutant(path, k + 1, column + 1, operator, line, after))
        if masked.strip():
            previous = masked
    return result


def mutants_of_line(line, operators=OPERATORS, previous=";"):
    """The mutated forms of one line on its own (for checking the operators)."""
    masked = mask_source(line)
    if skipped_lines([masked]):
        return []
    return [(operator, after)
            for operator in operators
            for _, after in _OPERATOR_FUNCTIONS[operator](line, masked, previous)
            if after != line]
