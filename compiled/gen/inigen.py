#!/usr/bin/env python3
"""Generates the compiled firmware description class from an ECU description ini file.

Reads the description in the program's own ini dialect (the file K7iniParser reads too), checks it and
writes the class header, one source per item family, the registration tables with the define test cases
and a manifest into an output folder. Any error is reported as file:line and nothing is written.

    inigen.py --ini FILE --cases FILE --class NAME --version 1.2.23 --out DIR
"""

import argparse
import os
import re
import sys

# The firmware defines a description may test, with their bits.
DEFINES = {
    "PS2KEYBOARD": 0x1, "N2O_RETARD": 0x2, "WARNING_BEEP": 0x4, "EXPENSIVE_MISC1OUT": 0x8,
    "EXPENSIVE_MISC2OUT": 0x10, "INJECTOR_DEADTIME_SIMPLE": 0x20, "INJECTOR_TRIM": 0x40,
    "KNOCK_ALTERNATIVE": 0x80, "TOYOTA_1JZ_VVTI": 0x100, "A340E": 0x200, "ALTERNATIVE_AE_DE_FILM": 0x400,
    "WOODGAS_CONTROLLER": 0x800, "12X12": 0x1000, "_12x12": 0x1000, "KPAUNIT_4": 0x2000,
    "HIGHBOOST": 0x4000, "CELSIUS": 0x8000, "USE_RAW_LAMBDA_TABLE": 0x10000, "NARROW_BAND_EGO": 0x20000,
    "USEAFR147": 0x40000, "KNOCK_DEBUG": 0x80000, "EXPERIMENTALS": 0x100000, "ALS": 0x200000,
    "KPACONFRES_4": 0x400000,
}

# Items the runtime serves itself: name -> the method the registration takes.
BASE_ITEMS = {"fw_major": "fw_major", "fw_minor": "fw_minor", "fw_build": "fw_build", "rtidx": "rtidx",
              "time": "time", "dt": "dt"}

TYPES = {"U08": (1, False, False), "U16": (2, False, False), "U24": (3, False, False),
         "U32": (4, False, False), "S08": (1, True, False), "S16": (2, True, False),
         "S24": (3, True, False), "S32": (4, True, False), "F32": (4, False, True)}

NAME_RULE = re.compile(r"^[A-Za-z][A-Za-z0-9_]{1,57}$")
# The last byte the scalar and bit readers reach on a configuration page.
CONFIG_LAST_BYTE = 254


class GenError(Exception):
    def __init__(self, path, line, text):
        super().__init__("%s:%d: %s" % (path, line, text))


class Item:
    """One definition of a description item (a define-dependent item has one per alternative)."""

    def __init__(self, name, kind, line, family, condition):
        self.name = name
        self.kind = kind  # realtime, gps, config, bits, array, expr, custom, array_custom
        self.line = line
        self.family = family
        self.condition = condition  # list of (define, wanted) pairs
        self.page = None
        self.offset = 0
        self.width = 1
        self.signed = False
        self.float = False
        self.scale = 1.0
        self.translate = 0.0
        self.bit_lo = self.bit_hi = self.bit_ofs = 0
        self.rows = self.cols = 1
        self.formula = None
        self.tree = None
        self.method = name

    @property
    def is_array(self):
        return self.kind in ("array", "array_custom")


# ----------------------------------------------------------------------------------------------------------
# Reading the ini file


def split_fields(text):
    """Splits the right side of "name = ..." at commas outside quotes, braces and brackets."""
    fields, cur, depth, quote = [], "", 0, False
    for c in text:
        if quote:
            cur += c
            if c == '"':
                quote = False
        elif c == '"':
            quote = True
            cur += c
        elif c in "{[":
            depth += 1
            cur += c
        elif c in "}]":
            depth -= 1
            cur += c
        elif c == "," and depth == 0:
            fields.append(cur.strip())
            cur = ""
        else:
            cur += c
    if cur.strip():
        fields.append(cur.strip())
    return fields


def strip_comment(line):
    out, quote, depth = "", False, 0
    for c in line:
        if c == '"':
            quote = not quote
        elif not quote and c == "{":
            depth += 1
        elif not quote and c == "}":
            depth -= 1
        elif c == ";" and not quote and depth == 0:
            break
        out += c
    return out.strip()


def number(path, line, text):
    try:
        return float(text)
    except ValueError:
        raise GenError(path, line, "a number was expected, not '%s'" % text)


def read_ini(path):
    items, families, expect = [], [], {}
    partial_line = None
    section, page, family = None, None, None
    conds = []  # stack of [define, state] with state True in the #if part, False after #else
    with open(path, encoding="latin-1") as f:
        lines = f.read().split("\n")
    for number_, raw in enumerate(lines, 1):
        stripped = raw.strip()
        # ";@variant LINE" is a further definition of an item defined above, under the same conditions: the
        # interpreted side reads it as a comment and keeps the first, the generated class registers both.
        again = stripped.startswith(";@variant ")
        if again:
            raw = stripped = stripped[len(";@variant "):].strip()
        if stripped.startswith(";@family"):
            family = stripped[len(";@family"):].strip()
            if not re.match(r"^[A-Za-z0-9_]+$", family or ""):
                raise GenError(path, number_, "a family needs a plain name")
            if family not in families:
                families.append(family)
            continue
        if stripped == ";@partial":
            partial_line = number_
            continue
        if stripped.startswith(";@expect"):
            for pair in stripped[len(";@expect"):].split():
                key, _, value = pair.partition("=")
                expect[key] = int(value)
            continue
        text = strip_comment(raw)
        if not text:
            continue
        if text.startswith("#"):
            words = text[1:].split()
            word = words[0] if words else ""
            if word == "if":
                if len(words) < 2:
                    raise GenError(path, number_, "#if needs a define")
                define = words[1]
                if define not in DEFINES:
                    raise GenError(path, number_, "unknown define '%s'" % define)
                conds.append([define, True])
            elif word == "else":
                if not conds:
                    raise GenError(path, number_, "#else without #if")
                conds[-1][1] = False
            elif word == "endif":
                if not conds:
                    raise GenError(path, number_, "#endif without #if")
                conds.pop()
            elif word == "include":
                raise GenError(path, number_, "the compiled description is one file; #include is refused")
            continue
        if text.startswith("["):
            section = text.strip("[]")
            continue
        name, eq, rest = text.partition("=")
        name = name.strip()
        if not eq:
            continue
        rest = rest.strip()
        if section == "Constants" and name == "page":
            page = int(number(path, number_, rest))
            continue
        if section not in ("Constants", "OutputChannels", "GPSData"):
            continue
        fields = split_fields(rest)
        if not fields:
            continue
        if family is None:
            raise GenError(path, number_, "item '%s' before the first ;@family line" % name)
        item = Item(name, None, number_, family, [(d, s) for d, s in conds])
        kind = fields[0]
        if kind.startswith("{"):
            item.kind = "expr"
            item.formula = kind[1:-1].strip()
        elif kind in ("scalar", "bits", "array"):
            if len(fields) < 3 or fields[1] not in TYPES:
                raise GenError(path, number_, "'%s' needs a type and an offset" % name)
            item.width, item.signed, item.float = TYPES[fields[1]]
            item.offset = int(number(path, number_, fields[2]))
            if section == "Constants":
                if page is None:
                    raise GenError(path, number_, "configuration item '%s' before any 'page ='" % name)
                item.page = page
            else:
                item.page = -2 if section == "GPSData" else -1
            if kind == "bits":
                if section != "Constants":
                    raise GenError(path, number_, "bit fields live on configuration pages")
                m = re.match(r"^\[(\d+):(\d+)(?:\+(\d+))?\]$", fields[3] if len(fields) > 3 else "")
                if not m:
                    raise GenError(path, number_, "'%s' needs a bit range [lo:hi]" % name)
                item.kind = "bits"
                item.bit_lo, item.bit_hi = int(m.group(1)), int(m.group(2))
                item.bit_ofs = int(m.group(3) or 0)
                if item.bit_lo > item.bit_hi or item.bit_hi > 7:
                    raise GenError(path, number_, "bit range of '%s' is not within one byte" % name)
                item.width = 1
            elif kind == "array":
                if section != "Constants":
                    raise GenError(path, number_, "arrays live on configuration pages")
                # The shape is written columns first, as the interpreted side reads it: [cols x rows].
                shape = re.sub(r"\s", "", fields[3]) if len(fields) > 3 else ""
                m = re.match(r"^\[(\d+)(?:[xX](\d+))?\]$", shape)
                if not m:
                    raise GenError(path, number_, "'%s' needs a shape [n] or [cols x rows]" % name)
                item.cols, item.rows = int(m.group(1)), int(m.group(2) or 1)
                item.kind = "array"
                conv = fields[5:7]
            else:
                item.kind = {"Constants": "config", "OutputChannels": "realtime", "GPSData": "gps"}[section]
                conv = fields[4:6]
            if kind != "bits":
                if len(conv) == 2 and conv[0].startswith("{"):
                    item.kind = "array_custom" if kind == "array" else "custom"
                    item.formula = conv[0][1:-1].strip()
                elif len(conv) == 2:
                    item.scale = number(path, number_, conv[0])
                    item.translate = number(path, number_, conv[1])
                else:
                    raise GenError(path, number_, "'%s' needs a scale and a translate" % name)
            if item.page >= 0 and item.kind in ("config", "custom", "bits"):
                if item.offset < 0 or item.offset + item.width - 1 > CONFIG_LAST_BYTE:
                    raise GenError(path, number_, "'%s' lies past byte %d of its page" % (name, CONFIG_LAST_BYTE))
        else:
            continue
        if again and not any(i.name == name for i in items):
            raise GenError(path, number_, "';@variant' repeats an item defined above; '%s' is not" % name)
        items.append(item)
    if conds:
        raise GenError(path, len(lines), "missing #endif")
    expect["partial"] = partial_line
    return items, families, expect


def read_cases(path):
    """One case per line: "DEFINE=0 DEFINE=1", or "-" for the empty case; ';' comments."""
    cases = []
    with open(path, encoding="utf-8") as f:
        for number_, raw in enumerate(f, 1):
            text = raw.split(";")[0].strip()
            if not text:
                continue
            case = []
            if text != "-":
                for pair in text.split():
                    define, eq, value = pair.partition("=")
                    if define not in DEFINES or value not in ("0", "1"):
                        raise GenError(path, number_, "a case is DEFINE=0 or DEFINE=1, not '%s'" % pair)
                    case.append((DEFINES[define], int(value)))
            if len(case) > 2:
                raise GenError(path, number_, "a case names at most two defines")
            cases.append(case)
    return cases


# ----------------------------------------------------------------------------------------------------------
# Formulas: read the way the program's formula evaluator reads them, so both give the same tree.

# Binary operators: spelling -> (precedence, C++ form). Every operator the evaluator knows groups to the
# left: an operator pops those of equal or higher precedence.
BINARY = {
    "+": 130, "-": 130, "*": 140, "/": 140, ">>": 120, "<<": 120, "&": 90, "&&": 60, "|": 70, "||": 50,
    "<": 110, "<=": 110, ">": 110, ">=": 110, "==": 100, "!=": 100,
}
UNARY = {"!": 150, "~": 160}
TOKEN_CLASS = {
    "+": None, "-": None, "*": None, "/": None,
    ">>": "ExpressionFvShiftR", "<<": "ExpressionFvShiftL", "&": "ExpressionFvAnd",
    "&&": "ExpressionFvLogicalAnd", "|": "ExpressionFvOr", "||": "ExpressionFvLogicalOr",
    "<": "ExpressionFvST", "<=": "ExpressionFvSTOrEqual", ">": "ExpressionFvLT", ">=": "ExpressionFvLTOrEqual",
    "==": "ExpressionFvEqualTo", "!=": "ExpressionFvNotEqualTo", "!": "ExpressionFvNot", "~": "ExpressionFvNegate",
}
# Functions and their argument counts.
FUNCTIONS = {"floor": 1, "sum": 1, "getGpsDistance": 2, "getGpsCourse": 2, "interpolate": 5,
             "interpolate2d": 3, "interpolate3d": 5, "switchCase8": 9, "table": 2, "ln": 1, "log2": 1,
             "exp": 1}
PREC_TERNARY = 40


class Node:
    def __init__(self, kind, value, args=()):
        self.kind = kind  # num, str, name, prev, op, unary, ternary, call
        self.value = value
        self.args = list(args)


def tokenize(formula, err):
    tokens, pos, n = [], 0, len(formula)
    last = None  # kind of the last token: operand, op, lp, comma, colon

    def is_num(c):
        return c.isdigit() or c == "."

    while pos < n:
        c = formula[pos]
        if c == " " or c in "\t\r\n":
            pos += 1
            continue
        if c in "!&*+,/:=?|~":
            text = c
            nxt = formula[pos + 1] if pos + 1 < n else ""
            pos += 1
            if nxt in ("=", "&", "|"):
                text += nxt
                pos += 1
        elif c in "<>":
            text = c
            nxt = formula[pos + 1] if pos + 1 < n else ""
            pos += 1
            if nxt == c or nxt == "=":
                text += nxt
                pos += 1
        elif c in "()":
            text = c
            pos += 1
        elif c == '"':
            close = formula.find('"', pos + 1)
            if close < 0:
                err("missing \" in the formula")
            text = formula[pos:close + 1]
            pos = close + 1
        elif c == "-":
            text = c
            pos += 1
            if last in (None, "op", "lp", "comma", "colon"):
                while pos < n and is_num(formula[pos]):
                    text += formula[pos]
                    pos += 1
        elif c.isdigit():
            text = ""
            while pos < n and is_num(formula[pos]):
                text += formula[pos]
                pos += 1
        elif c.isalpha():
            text, in_bracket = "", False
            while pos < n:
                ch = formula[pos]
                text += ch
                pos += 1
                if ch == "[":
                    in_bracket = True
                elif ch == "]":
                    in_bracket = False
                    break
                nxt = formula[pos] if pos < n else ""
                if not (nxt.isalnum() or nxt in "_[]-"):
                    break
            if in_bracket:
                err("missing ] in '%s'" % text)
        else:
            err("character '%s' is not part of the formula language" % c)
        if text in BINARY or text in UNARY or text == "?":
            kind = "op"
        elif text == "(":
            kind = "lp"
        elif text == ")":
            kind = "rp"
        elif text == ",":
            kind = "comma"
        elif text == ":":
            kind = "colon"
        elif text in FUNCTIONS:
            kind = "func"
        elif text == "mod" or text == "=" or text == "^":
            err("operator '%s' is not supported by the compiled description" % text)
        elif text[0].isalpha():
            kind = "name"
        elif text.startswith('"'):
            kind = "str"
        else:
            try:
                float(text)
            except ValueError:
                err("'%s' is no number" % text)
            kind = "num"
        tokens.append((kind, text))
        last = "operand" if kind in ("name", "num", "str", "rp") else kind
    return tokens


def to_rpn(tokens, err):
    out, ops = [], []
    for kind, text in tokens:
        if kind in ("num", "str", "name"):
            out.append((kind, text))
        elif kind == "op":
            prec = PREC_TERNARY if text == "?" else BINARY.get(text, UNARY.get(text))
            while ops and ops[-1][0] == "op" and prec <= ops[-1][2]:
                out.append(ops.pop()[:2])
            ops.append(("op", text, prec))
        elif kind in ("func", "lp"):
            ops.append((kind, text, 0))
        elif kind == "rp":
            found = False
            while ops:
                top = ops.pop()
                if top[0] == "lp":
                    found = True
                    break
                if top[0] != "op":
                    err("misplaced function in the formula")
                out.append(top[:2])
            if not found:
                err("missing ( in the formula")
            if ops and ops[-1][0] == "func":
                out.append(ops.pop()[:2])
        elif kind == "comma":
            while ops and ops[-1][0] != "lp":
                out.append(ops.pop()[:2])
            if not ops:
                err("missing ( or misplaced , in the formula")
        elif kind == "colon":
            while ops and not (ops[-1][0] == "op" and ops[-1][1] == "?"):
                out.append(ops.pop()[:2])
            if not ops:
                err("':' without '?' in the formula")
    while ops:
        top = ops.pop()
        if top[0] == "lp":
            err("parentheses mismatch in the formula")
        out.append(top[:2])
    return out


def to_tree(rpn, err):
    stack = []

    def pop(k):
        if len(stack) < k:
            err("an operator lacks its operands")
        taken = stack[-k:]
        del stack[-k:]
        return taken

    for kind, text in rpn:
        if kind == "num":
            stack.append(Node("num", float(text)))
        elif kind == "str":
            stack.append(Node("str", text[1:-1]))
        elif kind == "name":
            m = re.match(r"^([A-Za-z][A-Za-z0-9_]*)\[-1\]$", text)
            if m:
                stack.append(Node("prev", m.group(1)))
            elif re.match(r"^[A-Za-z][A-Za-z0-9_]*$", text):
                stack.append(Node("name", text))
            else:
                err("'%s' is no item name" % text)
        elif kind == "op" and text == "?":
            stack.append(Node("ternary", "?", pop(3)))
        elif kind == "op" and text in UNARY:
            stack.append(Node("unary", text, pop(1)))
        elif kind == "op":
            stack.append(Node("op", text, pop(2)))
        elif kind == "func":
            stack.append(Node("call", text, pop(FUNCTIONS[text])))
    if len(stack) != 1:
        err("the formula does not give one value")
    return stack[0]


def parse_formula(formula, err):
    return to_tree(to_rpn(tokenize(formula, err), err), err)


# ----------------------------------------------------------------------------------------------------------
# Checking


class Description:
    def __init__(self, path, items, families, expect, cases):
        self.path = path
        self.items = items
        self.families = families
        self.expect = expect
        self.cases = cases
        self.by_name = {}
        for item in items:
            self.by_name.setdefault(item.name, []).append(item)
        self.dependent = {n for n, defs in self.by_name.items() if len(defs) > 1 or defs[0].condition}
        self.sites = 0

    def err(self, item, text):
        raise GenError(self.path, item.line, text)

    def is_array(self, name):
        return self.by_name[name][0].is_array

    def check(self):
        lower = {}
        for name, defs in self.by_name.items():
            item = defs[0]
            if not NAME_RULE.match(name):
                self.err(item, "'%s' is no valid item name (a letter, then letters, digits or _; 2 to 58)" % name)
            if name in BASE_ITEMS:
                self.err(item, "'%s' is served by the runtime" % name)
            other = lower.setdefault(name.lower(), name)
            if other != name:
                self.err(item, "'%s' and '%s' differ only in case" % (name, other))
            if len({d.is_array for d in defs}) > 1:
                self.err(defs[1], "'%s' is an array in one alternative and a value in another" % name)
            if name in self.dependent:
                for i, d in enumerate(defs):
                    d.method = "%s_%d" % (name, i)
                    if d.method in self.by_name:
                        self.err(d, "variant '%s' has the name of another item" % d.method)
        for item in self.items:
            if item.kind in ("expr", "custom", "array_custom"):
                err = lambda text, item=item: self.err(item, text)
                item.tree = parse_formula(item.formula, err)
                self.resolve(item, item.tree, err)
        self.check_cycles()

    def resolve(self, item, node, err):
        if node.kind == "name":
            if item.kind in ("custom", "array_custom") and node.value == "x":
                node.kind = "raw"
                return
            if node.value in BASE_ITEMS:
                node.kind = "base"
                return
            if node.value not in self.by_name:
                err("unknown name '%s'" % node.value)
            if self.is_array(node.value):
                err("table '%s' is used as a value" % node.value)
        elif node.kind == "prev":
            if node.value not in self.by_name and node.value not in BASE_ITEMS:
                err("unknown name '%s'" % node.value)
            if node.value in self.by_name and self.is_array(node.value):
                err("table '%s' is used as a value" % node.value)
        elif node.kind == "call":
            fn = node.value
            table_args = {"interpolate2d": (0, 1), "interpolate3d": (0, 1, 2)}.get(fn, ())
            for i, arg in enumerate(node.args):
                if i in table_args:
                    name = arg.value if arg.kind in ("name", "str") else None
                    if name is None or name not in self.by_name:
                        err("%s needs table names, not '%s'" % (fn, name or "a formula"))
                    if not self.is_array(name):
                        err("value '%s' is used as a table" % name)
                    arg.kind = "table"
                    continue
                if fn == "table" and i == 1:
                    if arg.kind != "str":
                        err("table() needs a file name in quotes")
                    continue
                if arg.kind == "str":
                    err("text \"%s\" where a number is expected" % arg.value)
                self.resolve(item, arg, err)
            if fn in ("getGpsDistance", "getGpsCourse", "sum"):
                node.site = self.sites
                self.sites += 1
        else:
            if node.kind == "str":
                err("text \"%s\" where a number is expected" % node.value)
            for arg in node.args:
                self.resolve(item, arg, err)

    def uses(self, node, out):
        if node.kind in ("name", "table"):
            out.append((node.value, False))
        elif node.kind == "prev":
            out.append((node.value, True))
        for arg in node.args:
            self.uses(arg, out)

    def check_cycles(self):
        # Edges run from an alternative to every item it uses; a previous-record use counts too: a formula
        # that reaches itself through X[-1] walks back over the whole log. A path carries the define states
        # its alternatives need and only takes alternatives that agree with them, so alternatives of
        # exclusive define states (a = b when D is set, b = a when it is not) form no cycle.
        edges = {}
        for name, defs in self.by_name.items():
            alts = []
            for d in defs:
                used = []
                if d.tree is not None:
                    self.uses(d.tree, used)
                mask = value = 0
                for define, wanted in d.condition:
                    mask |= DEFINES[define]
                    value |= DEFINES[define] if wanted else 0
                alts.append((mask, value, [u for u, _ in used if u in self.by_name]))
            edges[name] = alts
        done = set()
        on_path = {}

        def visit(name, mask, value, path):
            on_path[name] = True
            for m, v, used in edges[name]:
                if (mask & m) & (value ^ v):
                    continue
                nm, nv = mask | m, value | v
                for u in used:
                    if on_path.get(u):
                        cycle = path[path.index(u):] + [u]
                        self.err(self.by_name[name][0], "cycle: %s" % " -> ".join(cycle))
                    if (u, nm, nv) not in done:
                        visit(u, nm, nv, path + [u])
            on_path[name] = False
            done.add((name, mask, value))

        sys.setrecursionlimit(max(10000, 4 * len(edges)))
        for name in self.by_name:
            if (name, 0, 0) not in done:
                visit(name, 0, 0, [name])


# ----------------------------------------------------------------------------------------------------------
# Writing


def dbl(v):
    text = repr(float(v))
    if text in ("inf", "-inf", "nan"):
        raise ValueError(text)
    return text


def cxx(desc, node):
    k = node.kind
    if k == "num":
        return dbl(node.value)
    if k == "name":
        return "%s()" % node.value
    if k == "base":
        return "%s()" % node.value
    if k == "raw":
        return "x"
    if k == "table":
        return "%s()" % node.value
    if k == "prev":
        return 'previous(L"%s")' % node.value
    if k == "unary":
        return "%s::compute(%s)" % (TOKEN_CLASS[node.value], cxx(desc, node.args[0]))
    if k == "op":
        a, b = cxx(desc, node.args[0]), cxx(desc, node.args[1])
        cls = TOKEN_CLASS[node.value]
        return "(%s %s %s)" % (a, node.value, b) if cls is None else "%s::compute(%s, %s)" % (cls, a, b)
    if k == "ternary":
        c, t, e = (cxx(desc, a) for a in node.args)
        return "(%s != 0 ? %s : %s)" % (c, t, e)
    if k == "call":
        fn, args = node.value, node.args
        if fn == "floor":
            return "std::floor(%s)" % cxx(desc, args[0])
        if fn == "log2":
            return "std::log2(%s)" % cxx(desc, args[0])
        if fn == "exp":
            return "std::exp(%s)" % cxx(desc, args[0])
        if fn == "table":
            return 'table(%s, L"%s")' % (cxx(desc, args[0]), args[1].value)
        # The arguments go as code, so that the site can compute them at the records it has not seen yet.
        if fn in ("getGpsDistance", "getGpsCourse"):
            return "%s(%d, [&] { return GpsFix{%s, %s}; })" % (fn, node.site, cxx(desc, args[0]),
                                                                  cxx(desc, args[1]))
        if fn == "sum":
            return "sum(%d, [&] { return %s; })" % (node.site, cxx(desc, args[0]))
        return "%s(%s)" % (fn, ", ".join(cxx(desc, a) for a in args))
    raise AssertionError(k)


def body(desc, item, cls):
    k = item.kind
    if k in ("realtime", "gps", "config"):
        letter = "f" if item.float else ("s" if item.signed else "u")
        reader = "scalar_%s%02d" % (letter, 32 if item.float else item.width * 8)
        return "return %s(%d, %d, %s, %s);" % (reader, item.page, item.offset, dbl(item.scale), dbl(item.translate))
    if k == "bits":
        return "return bits_u08(%d, %d, %d, %d, %d);" % (item.page, item.offset, item.bit_lo, item.bit_hi, item.bit_ofs)
    if k == "array":
        return "return array_u08(%d, %d, %d, %d, %s, %s);" % (item.page, item.offset, item.rows, item.cols,
                                                            dbl(item.scale), dbl(item.translate))
    if k == "custom":
        return "return scalar_custom(%d, %d, %d, %s, %s, &%s::%s_from_raw);" % (
            item.page, item.offset, item.width, str(item.signed).lower(), str(item.float).lower(), cls, item.method)
    if k == "array_custom":
        return "return array_u08_custom(%d, %d, %d, %d, &%s::%s_from_raw);" % (
            item.page, item.offset, item.rows, item.cols, cls, item.method)
    return "return %s;" % cxx(desc, item.tree)


HEADER = "// Generated by compiled/gen/inigen.py from %s; do not edit.\n"


def generate(desc, cls, version):
    files = {}
    src = os.path.basename(desc.path)
    major, minor, _patch = (int(p) for p in version.split("."))
    values = sorted(n for n in desc.by_name if n not in desc.dependent and not desc.is_array(n))
    arrays = sorted(n for n in desc.by_name if n not in desc.dependent and desc.is_array(n))
    dep_values = sorted(n for n in desc.dependent if not desc.is_array(n))
    dep_arrays = sorted(n for n in desc.dependent if desc.is_array(n))
    total_values = len(values) + len(dep_values) + len(BASE_ITEMS)
    total_arrays = len(arrays) + len(dep_arrays)
    # A description that still lacks items says so (";@partial"): the program then computes logs from the
    # ini file, and the first start does not take it for the firmware's description.
    partial = desc.expect.get("partial")
    complete = partial is None
    if "values" in desc.expect:
        counted = desc.expect["values"] == total_values and desc.expect.get("arrays", 0) == total_arrays
        if counted and not complete:
            raise GenError(desc.path, partial, "the description holds all its items: drop ;@partial")
        if not counted and complete:
            raise GenError(desc.path, 1, "the description holds %d values and %d tables of %d and %d: mark it "
                           ";@partial" % (total_values, total_arrays, desc.expect["values"],
                                          desc.expect.get("arrays", 0)))

    decl = []
    for name in sorted(desc.by_name):
        defs = desc.by_name[name]
        rtype = "QuorMatrix<double>" if defs[0].is_array else "double"
        decl.append("    %s %s();" % (rtype, name))
        if name in desc.dependent:
            for d in defs:
                decl.append("    %s %s();" % (rtype, d.method))
        for d in defs:
            if d.kind in ("custom", "array_custom"):
                decl.append("    double %s_from_raw(double x);" % d.method)
    h = [HEADER % src, "#pragma once", "", '#include "compiled/CompiledDescription.h"', "",
         "namespace inifiles {", "",
         "class %s : public CompiledDescription<%s>" % (cls, cls), "{", "public:",
         "    %s(QUORLogBuffer* log, const STDataModelSerial* model, unsigned build, const BoolHash& defines);" % cls,
         "    ~%s() override;" % cls, "",
         "    double fw_major() override { return %s; }" % dbl(major),
         "    double fw_minor() override { return %s; }" % dbl(minor),
         "    bool isComplete() const override { return %s; }" % ("true" if complete else "false"), "",
         "    double scalar_custom(int page, int offset, int width, bool isSigned, bool isFloat,",
         "                         double (%s::*converter)(double));" % cls,
         "    QuorMatrix<double> array_u08_custom(int page, int offset, int rows, int cols,",
         "                                        double (%s::*converter)(double));" % cls, "",
         "    // The items of the description."] + decl + [
         "", "private:", "    void mapIndependentFunctions();", "    void mapIndependentArrayFunctions();",
         "    void fillDependentFunctions();", "    void fillDependentArrayFunctions();",
         "    void fillDefinesTestCases();", "};", "", "} // namespace inifiles", ""]
    files["%s.h" % cls] = "\n".join(h)

    # Formula items without state of their own (no GPS helper or running sum on their way) remember their
    # value for the bound record: an item that many others use is computed once per record.
    def stateful(node):
        if node.kind == "call" and node.value in ("getGpsDistance", "getGpsCourse", "sum"):
            return True
        return any(stateful(a) for a in node.args)

    tainted = {n for n, defs in desc.by_name.items() if any(d.tree is not None and stateful(d.tree) for d in defs)}
    users = {}
    for n, defs in desc.by_name.items():
        for d in defs:
            used = []
            if d.tree is not None:
                desc.uses(d.tree, used)
            for u, _ in used:
                users.setdefault(u, set()).add(n)
    todo = list(tainted)
    while todo:
        for user in users.get(todo.pop(), ()):
            if user not in tainted:
                tainted.add(user)
                todo.append(user)
    memo = {}
    for n in sorted(desc.by_name):
        if n in tainted:
            continue
        for d in desc.by_name[n]:
            if d.kind == "expr" and not d.is_array:
                memo[d.method] = len(memo)

    # A define-dependent item that has no variant under the present defines is no item of that firmware: a
    # formula reading it cannot be computed (the ini description's evaluator fails it whichever branch it
    # takes and leaves it at 0), so the compiled formula checks those names first.
    def dependent_names(node, out):
        if node.kind == "name" and node.value in desc.dependent and not desc.is_array(node.value):
            out.add(node.value)
        for arg in node.args:
            dependent_names(arg, out)

    def required(d):
        names = set()
        if d.kind == "expr" and d.tree is not None:
            dependent_names(d.tree, names)
        if not names:
            return []
        return ["    if (!hasItems({%s}))" % ", ".join('L"%s"' % n for n in sorted(names)),
                "        return invalidFunction();"]

    for family in desc.families:
        out = [HEADER % src, '#include "%s.h"' % cls, "", '#include "common/RPNTokens.h"', "",
               "#include <cmath>", "", "namespace inifiles {", ""]
        for name in sorted(desc.by_name):
            defs = desc.by_name[name]
            if defs[0].family != family:
                continue
            rtype = "QuorMatrix<double>" if defs[0].is_array else "double"
            if name in desc.dependent:
                lookup = "callArrayFunction" if defs[0].is_array else "call"
                out += ["%s %s::%s()" % (rtype, cls, name), "{", '    return %s(L"%s");' % (lookup, name), "}", ""]
            for d in defs:
                if d.method in memo:
                    out += ["%s %s::%s()" % (rtype, cls, d.method), "{", "    double memo = 0;",
                            "    if (memoGet(%d, memo))" % memo[d.method], "        return memo;"] + required(d) + [
                            "    memo = %s;" % cxx(desc, d.tree), "    memoPut(%d, memo);" % memo[d.method],
                            "    return memo;", "}", ""]
                    continue
                out += ["%s %s::%s()" % (rtype, cls, d.method), "{"] + required(d) + [
                        "    " + body(desc, d, cls), "}", ""]
                if d.kind in ("custom", "array_custom"):
                    out += ["double %s::%s_from_raw(double x)" % (cls, d.method), "{",
                            "    return %s;" % cxx(desc, d.tree), "}", ""]
        out += ["} // namespace inifiles", ""]
        files["%s_%s.cpp" % (cls, family)] = "\n".join(out)

    def mask_of(cond):
        mask = value = 0
        for define, wanted in cond:
            mask |= DEFINES[define]
            if wanted:
                value |= DEFINES[define]
        return mask, value

    m = [HEADER % src, '#include "%s.h"' % cls, "", "namespace inifiles {", "", "namespace {",
         "using Self = %s;" % cls, ""]
    m.append("const Self::ValueRow kValues[] = {")
    m += ['    {L"%s", &Self::%s},' % (n, BASE_ITEMS[n]) for n in sorted(BASE_ITEMS)]
    m += ['    {L"%s", &Self::%s},' % (n, n) for n in values]
    m += ["};", "", "const Self::ArrayRow kArrays[] = {"]
    m += ['    {L"%s", &Self::%s},' % (n, n) for n in arrays] or ["    {L\"\", nullptr},"]
    def variant_rows(names):
        rows = ['    {L"%s", 0x%x, 0x%x, &Self::%s},' % ((n,) + mask_of(d.condition) + (d.method,))
                for n in names for d in desc.by_name[n]]
        return rows or ['    {L"", 0, 0, nullptr},']

    m += ["};", "", "const Self::VariantRow<Self::ValueFunction> kValueVariants[] = {"] + variant_rows(dep_values)
    m += ["};", "", "const Self::VariantRow<Self::ArrayFunction> kArrayVariants[] = {"] + variant_rows(dep_arrays)
    m += ["};", "", "const Self::CaseRow kCases[] = {"]
    for case in desc.cases:
        ids = [c[0] for c in case] + [0] * (2 - len(case))
        vals = [c[1] for c in case] + [0] * (2 - len(case))
        m.append("    {%d, {0x%x, 0x%x}, {%d, %d}}," % (len(case), ids[0], ids[1], vals[0], vals[1]))
    if not desc.cases:
        m.append("    {0, {0, 0}, {0, 0}},")
    m += ["};", "} // namespace", "",
          "%s::%s(QUORLogBuffer* log, const STDataModelSerial* model, unsigned build, const BoolHash& defines)" % (cls, cls),
          "    : CompiledDescription(log, model, build)", "{",
          "    mapIndependentFunctions();", "    mapIndependentArrayFunctions();", "    fillDependentFunctions();",
          "    fillDependentArrayFunctions();", "    fillDefinesTestCases();", "    reinit(defines);", "}", "",
          "%s::~%s() = default;" % (cls, cls), ""]

    def filler(fn, table, count):
        return ["void %s::%s()" % (cls, fn), "{", "    enter(%s, %d);" % (table, count), "}", ""]

    m += filler("mapIndependentFunctions", "kValues", len(values) + len(BASE_ITEMS))
    m += filler("mapIndependentArrayFunctions", "kArrays", len(arrays))
    m += filler("fillDependentFunctions", "kValueVariants", sum(len(desc.by_name[n]) for n in dep_values))
    m += filler("fillDependentArrayFunctions", "kArrayVariants", sum(len(desc.by_name[n]) for n in dep_arrays))
    m += filler("fillDefinesTestCases", "kCases", len(desc.cases))
    m += ["double %s::scalar_custom(int page, int offset, int width, bool isSigned, bool isFloat," % cls,
          "                             double (%s::*converter)(double))" % cls, "{",
          "    return (this->*converter)(scalar_raw(page, offset, width, isSigned, isFloat));", "}", "",
          "QuorMatrix<double> %s::array_u08_custom(int page, int offset, int rows, int cols," % cls,
          "                                            double (%s::*converter)(double))" % cls, "{",
          "    const QuorMatrix<unsigned char> raw = array_u08_raw(page, offset, rows, cols);",
          "    QuorMatrix<double> out(raw.getRowCount(), raw.getColCount(), 0.0);",
          "    for (unsigned r = 0; r < raw.getRowCount(); ++r)",
          "        for (unsigned c = 0; c < raw.getColCount(); ++c)",
          "            out.set(r, c, (this->*converter)(raw.get(r, c)));",
          "    return out;", "}", "", "} // namespace inifiles", ""]
    files["%s_maps.cpp" % cls] = "\n".join(m)

    man = ["class %s" % cls, "version %s" % version, "complete %d" % (1 if complete else 0),
           "values %d" % total_values, "arrays %d" % total_arrays,
           "dependent_values %d %d" % (len(dep_values), sum(len(desc.by_name[n]) for n in dep_values)),
           "dependent_arrays %d %d" % (len(dep_arrays), sum(len(desc.by_name[n]) for n in dep_arrays)),
           "cases %d %d" % (len(desc.cases), sum(len(c) for c in desc.cases))]
    for name in sorted(desc.by_name):
        defs = desc.by_name[name]
        kind = "array" if defs[0].is_array else "value"
        if name in desc.dependent:
            entries = " ".join("%d:%d" % mask_of(d.condition) for d in defs)
            man.append("item %s %s dependent %s" % (name, kind, entries))
        else:
            man.append("item %s %s independent" % (name, kind))
    for name in sorted(BASE_ITEMS):
        man.append("item %s value independent" % name)
    files["%s.manifest" % cls] = "\n".join(man) + "\n"
    return files


def write_changed(out_dir, files, sources_list):
    os.makedirs(out_dir, exist_ok=True)
    for name, text in files.items():
        path = os.path.join(out_dir, name)
        try:
            with open(path, encoding="utf-8") as f:
                if f.read() == text:
                    continue
        except OSError:
            pass
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(tmp, path)
    if sources_list:
        wanted = sorted(n for n in files if n.endswith(".cpp"))
        missing = [n for n in sources_list if n not in files]
        if missing:
            raise SystemExit("inigen: the build lists sources the description does not make: %s" % ", ".join(missing))
        extra = [n for n in wanted if n not in sources_list]
        if extra:
            raise SystemExit("inigen: families without a place in the build: %s" % ", ".join(extra))


def run(ini, cases_path, cls, version, out_dir=None, sources_list=None):
    items, families, expect = read_ini(ini)
    cases = read_cases(cases_path) if cases_path else []
    desc = Description(ini, items, families, expect, cases)
    desc.check()
    files = generate(desc, cls, version)
    if out_dir:
        write_changed(out_dir, files, sources_list)
    return desc, files


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--ini", required=True)
    p.add_argument("--cases")
    p.add_argument("--class", dest="cls", required=True)
    p.add_argument("--version", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--sources", nargs="*", help="the generated sources the build compiles")
    a = p.parse_args(argv)
    try:
        run(a.ini, a.cases, a.cls, a.version, a.out, a.sources)
    except GenError as e:
        print(str(e), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
