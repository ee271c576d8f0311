"""The mutants of a C++ source file.

Each mutant is one small edit a slip of the pen could make: a comparison
or an arithmetic operator swapped for its neighbour, a constant moved by
one, a condition negated, a statement or a call dropped. The source is
read as tokens, so that nothing inside a comment, a string or a
preprocessor line is touched, and the project's layout (clang-format's) is
relied on to tell a binary operator from the rest: it stands between
blanks, where a template's angle brackets, a unary minus, a pointer's star
or a reference's ampersand never do.
"""
import re
from dataclasses import dataclass

_TOKEN = re.compile(
    r"""
    (?P<ws>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:u8|[uUL])?R"(?P<delim>[^()\\\s]{0,16})\(.*?\)(?P=delim)")
  | (?P<string>(?:u8|[uUL])?"(?:\\.|[^"\\\n])*")
  | (?P<char>(?:u8|[uUL])?'(?:\\.|[^'\\\n])+')
  | (?P<number>\.?\d(?:[eEpP][+-]|[\w.']|)*)
  | (?P<ident>[A-Za-z_]\w*)
  | (?P<op><<=|>>=|<=>|->\*|\.\.\.|::|->|\+\+|--|<<|>>|<=|>=|==|!=|&&|\|\||
         [-+*/%&|^]=|\.\*|[-+*/%&|^~!=<>?:;,.(){}\[\]\#])
    """,
    re.VERBOSE | re.DOTALL,
)


@dataclass
class Token:
    kind: str  # ws, comment, raw, string, char, number, ident, op, pp
    text: str
    start: int  # offset in the source
    line: int  # 1-based
    blank_before: bool = False
    blank_after: bool = False

    @property
    def end(self):
        return self.start + len(self.text)


@dataclass
class Mutant:
    kind: str  # what was done, as the report names it
    start: int  # the offsets of the text replaced
    end: int
    replacement: str
    line: int  # where the edit starts, 1-based


def tokens(source):
    """Every token that matters, with the blanks around it noted; comments
    and preprocessor lines (with their continuations) left out."""
    found = []
    pos = 0
    line = 1
    line_start = True
    while pos < len(source):
        if line_start:
            directive = re.match(r"[ \t]*#(?:[^\n\\]|\\.)*", source[pos:], re.DOTALL)
            if directive:
                text = directive.group(0)
                line += text.count("\n")
                pos += len(text)
                line_start = False
                continue
        match = _TOKEN.match(source, pos)
        if not match:
            raise ValueError(f"cannot read the source at line {line}")
        kind = match.lastgroup if match.lastgroup != "delim" else "raw"
        if match.group("raw") is not None:
            kind = "raw"
        text = match.group(0)
        if kind not in ("ws", "comment"):
            found.append(Token(kind, text, pos, line))
        if "\n" in text:
            line_start = True
        elif kind != "ws":
            line_start = False
        line += text.count("\n")
        pos = match.end()
    for token in found:
        token.blank_before = token.start > 0 and source[token.start - 1].isspace()
        token.blank_after = token.end < len(source) and source[token.end].isspace()
    return found


# Operator swaps: each binary operator for the neighbour a slip gives.
_BINARY_SWAPS = {
    "<": ["<="],
    "<=": ["<"],
    ">": [">="],
    ">=": [">"],
    "==": ["!="],
    "!=": ["=="],
    "+": ["-"],
    "-": ["+"],
    "*": ["/"],
    "/": ["*"],
    "%": ["*"],
    "&&": ["||"],
    "||": ["&&"],
    "&": ["|"],
    "|": ["&"],
}
_COMPARISONS = {"<", "<=", ">", ">=", "==", "!="}
_ASSIGN_SWAPS = {"+=": "-=", "-=": "+=", "*=": "/=", "/=": "*="}

_NOT_A_STATEMENT = {
    "return", "throw", "co_return", "co_yield", "goto", "using", "typedef",
    "namespace", "template", "static_assert", "static", "const", "constexpr",
    "consteval", "constinit", "auto", "extern", "inline", "friend", "virtual",
    "explicit", "class", "struct", "union", "enum", "public", "private",
    "protected", "if", "else", "for", "while", "do", "switch", "case",
    "default", "try", "catch", "thread_local", "volatile", "mutable",
    "typename", "unsigned", "signed", "operator", "alignas",
}
_DROPPABLE_KEYWORDS = {"break", "continue"}
_ASSIGNMENTS = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="}


def _number_moved(text):
    """The literal one above and one below, or nothing for a literal this
    maker does not read (binary, with separators, a float in hex)."""
    match = re.fullmatch(r"(0[xX])([0-9a-fA-F]+)([uUlLzZ]*)", text)
    if match:
        prefix, digits, suffix = match.groups()
        value = int(digits, 16)
        spell = (lambda v: format(v, "X" if digits.isupper() else "x"))
        moved = [prefix + spell(value + 1) + suffix]
        if value > 0:
            moved.append(prefix + spell(value - 1) + suffix)
        return moved
    match = re.fullmatch(r"(0|[1-9]\d*)([uUlLzZ]*|[a-z_]+)", text)
    if match:
        digits, suffix = match.groups()
        value = int(digits)
        moved = [str(value + 1) + suffix]
        if value > 0:
            moved.append(str(value - 1) + suffix)
        return moved
    match = re.fullmatch(r"(\d+\.\d*|\.\d+|\d+)([eE][+-]?\d+)?([fFlL]?)", text)
    if match and (match.group(2) or "." in text):
        mantissa, exponent, suffix = match.groups()
        value = float(mantissa + (exponent or ""))
        return [_float_text(value + 1) + suffix, _float_text(value - 1) + suffix]
    return []


def _float_text(value):
    text = repr(value)
    return text if any(c in text for c in ".en") else text + ".0"


def _matching(toks, index, opening, closing):
    depth = 0
    for j in range(index, len(toks)):
        if toks[j].kind == "op" and toks[j].text == opening:
            depth += 1
        elif toks[j].kind == "op" and toks[j].text == closing:
            depth -= 1
            if depth == 0:
                return j
    return None


def _is_code_brace(toks, index):
    """Whether the brace at `index` opens a block of statements (a function's
    body, a lambda's, a compound statement) rather than a class, a
    namespace, an enumeration or a braced initialiser."""
    if index == 0:
        return False
    before = toks[index - 1]
    if before.kind == "op" and before.text in (")", "]", ";", "{", "}", ":"):
        return True
    if before.kind == "ident" and before.text in (
            "else", "do", "try", "const", "override", "noexcept", "mutable",
            "final"):
        return True
    if before.kind == "ident" and toks[index].blank_before:
        # A class's or a function's trailing return type: look back to the
        # start of the declaration.
        for j in range(index - 1, -1, -1):
            t = toks[j]
            if t.kind == "op" and t.text in (";", "{", "}"):
                break
            if t.kind == "ident" and t.text in ("class", "struct", "union",
                                                "enum", "namespace"):
                return False
            if t.kind == "op" and t.text == "->":
                return True
            if t.kind == "string":  # extern "C"
                return False
    return False


def _looks_declared(statement):
    """Whether a statement starts as a declaration does: a type and then a
    name (`int x`, `std::string s(...)`, `Foo<Bar> f`, `const T& t`)."""
    previous_name = False
    i = 0
    while i < len(statement):
        t = statement[i]
        if t.kind == "ident":
            if previous_name:
                return True
            previous_name = True
        elif t.kind == "op" and t.text == "::":
            previous_name = False
        elif t.kind == "op" and t.text == "<" and not t.blank_before:
            # Template arguments: skip to the matching angle.
            depth = 0
            while i < len(statement):
                s = statement[i]
                if s.kind == "op" and s.text == "<":
                    depth += 1
                elif s.kind == "op" and s.text in (">", ">>"):
                    depth -= len(s.text)
                    if depth <= 0:
                        break
                i += 1
            previous_name = True
        elif t.kind == "op" and t.text in ("&", "*", "&&") and not t.blank_before:
            pass  # T& x, T* p, T&& x
        else:
            return False
        i += 1
    return False


def _statements(toks):
    """The expression statements inside blocks of code, each as the range of
    its tokens, with what kind of drop it would be."""
    found = []
    # Each brace open: whether it holds code, and the bracket depth and the
    # statement under way outside it (a lambda's body inside a call's
    # arguments is taken up again after it).
    scope = []
    paren = 0
    start = None
    for i, t in enumerate(toks):
        if t.kind == "op" and t.text in ("(", "["):
            paren += 1
        elif t.kind == "op" and t.text in (")", "]"):
            paren -= 1
        elif t.kind == "op" and t.text == "{":
            code = _is_code_brace(toks, i)
            scope.append((code, paren, start if (paren > 0 or not code) else None))
            if code:
                paren = 0
                start = None
            continue
        elif t.kind == "op" and t.text == "}":
            if scope:
                _, paren, start = scope.pop()
            continue
        if not scope or not scope[-1][0] or paren != 0 and start is None:
            continue
        if start is None:
            if t.kind == "op" and t.text in (";", ")", "]"):
                continue
            start = i
        if paren != 0:
            continue
        if t.kind == "op" and t.text == ":" and toks[start].text in ("case", "default"):
            start = None  # the statement after a case label starts after it
            continue
        if t.kind == "op" and t.text == ";":
            statement = toks[start:i + 1]
            start = None
            kind = _drop_kind(statement[:-1])
            if kind:
                found.append((statement, kind))
    return found


def _drop_kind(body):
    if not body:
        return None
    first = body[0]
    if first.kind == "ident" and first.text in _DROPPABLE_KEYWORDS:
        return "statement dropped" if len(body) == 1 else None
    if first.kind == "ident" and first.text in _NOT_A_STATEMENT:
        return None
    if first.kind not in ("ident", "op"):
        return None
    if first.kind == "op" and first.text not in ("++", "--", "*", "(", "::"):
        return None
    if _looks_declared(body):
        return None
    depth = 0
    assigns = False
    for t in body:
        if t.kind == "op" and t.text in ("(", "[", "{"):
            depth += 1
        elif t.kind == "op" and t.text in (")", "]", "}"):
            depth -= 1
        elif depth == 0 and t.kind == "op" and t.text in _ASSIGNMENTS:
            assigns = True
    if assigns:
        return "statement dropped"
    if body[-1].kind == "op" and body[-1].text == ")":
        return "call dropped"
    if any(t.kind == "op" and t.text in ("++", "--") for t in body):
        return "statement dropped"
    return None


def mutants(source):
    """Every mutant of `source`, in the order of the text."""
    toks = tokens(source)
    found = []

    def add(kind, start, end, replacement, line):
        found.append(Mutant(kind, start, end, replacement, line))

    skip_until = -1
    for i, t in enumerate(toks):
        if t.kind == "ident" and t.text == "static_assert":
            close = _matching(toks, i + 1, "(", ")")
            skip_until = close if close is not None else i
        if i <= skip_until:
            continue
        if t.kind == "op":
            binary = t.blank_before and t.blank_after
            if t.text in _BINARY_SWAPS and binary:
                kind = ("comparison swapped" if t.text in _COMPARISONS else
                        "operator swapped")
                for other in _BINARY_SWAPS[t.text]:
                    add(kind, t.start, t.end, other, t.line)
            elif t.text in _ASSIGN_SWAPS:
                add("operator swapped", t.start, t.end, _ASSIGN_SWAPS[t.text], t.line)
            elif t.text in ("++", "--"):
                add("operator swapped", t.start, t.end,
                    "--" if t.text == "++" else "++", t.line)
            elif t.text == "!" and not t.blank_after:
                add("condition negated", t.start, t.end, "", t.line)
        elif t.kind == "number":
            for moved in _number_moved(t.text):
                add("constant moved", t.start, t.end, moved, t.line)
        elif t.kind == "ident" and t.text in ("true", "false"):
            add("constant moved", t.start, t.end,
                "false" if t.text == "true" else "true", t.line)
        elif t.kind == "ident" and t.text in ("if", "while") and i + 1 < len(toks):
            opening = toks[i + 1]
            if opening.text != "(":
                continue
            close = _matching(toks, i + 1, "(", ")")
            if close is None or close == i + 2:
                continue
            inner = toks[i + 2:close]
            if any(x.kind == "op" and x.text == ";" for x in inner):
                continue  # an if with an initialiser
            first, last = toks[i + 2], toks[close - 1]
            add("condition negated", first.start, last.end,
                "!(" + source[first.start:last.end] + ")", first.line)
    for statement, kind in _statements(toks):
        first, last = statement[0], statement[-1]
        add(kind, first.start, last.end, "", first.line)
    found.sort(key=lambda m: (m.start, m.end, m.replacement))
    unique = []
    seen = set()
    for m in found:
        key = (m.start, m.end, m.replacement)
        if key not in seen and source[m.start:m.end] != m.replacement:
            seen.add(key)
            unique.append(m)
    return unique


def apply(source, mutant):
    return source[:mutant.start] + mutant.replacement + source[mutant.end:]


def edit_lines(source, mutant):
    """The edit as a diff shows it: the lines it touches before and after,
    each stripped of its indentation and with runs of blanks made one."""
    line_start = source.rfind("\n", 0, mutant.start) + 1
    line_end = source.find("\n", mutant.end)
    if line_end < 0:
        line_end = len(source)
    before = source[line_start:line_end]
    after = (source[line_start:mutant.start] + mutant.replacement +
             source[mutant.end:line_end])
    tidy = lambda text: re.sub(r"\s+", " ", text).strip()
    return tidy(before), tidy(after)
