"""Tests of the description generator: each item kind, each refusal with its line, the formula reading."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import inigen  # noqa: E402

HEAD = ";@family f\n"


def generate(text, cases=None):
    with tempfile.TemporaryDirectory() as d:
        ini = os.path.join(d, "d.ini")
        with open(ini, "w") as f:
            f.write(text)
        cases_path = None
        if cases is not None:
            cases_path = os.path.join(d, "cases.txt")
            with open(cases_path, "w") as f:
                f.write(cases)
        return inigen.run(ini, cases_path, "IniFile_T", "1.2.23")


def method(files, name):
    """The computation of an item's method: its formula (remembered or not) or its reader call."""
    src = files["IniFile_T_f.cpp"]
    start = src.index("IniFile_T::%s()" % name)
    text = src[start:src.index("\n}", start)]
    at = text.find("    memo = ")
    if at >= 0:
        return "return " + text[at + len("    memo = "):text.index(";", at)]
    at = text.index("return")
    return text[at:text.index(";", at)]


class ItemKinds(unittest.TestCase):
    def test_each_kind_becomes_its_reader_call(self):
        _, files = generate(HEAD + """[OutputChannels]
rt = scalar, U16, 14, "", 0.004, 0, 0, 1, 0
sig = scalar, S08, 3, "", 1, -10, 0, 1, 0
[GPSData]
lat = scalar, S32, 3, "", 1, 0, 0, 1, 0
[Constants]
page = 7
cfg = scalar, U08, 126, "", 100, 0, 0, 1, 0
bf = bits, U08, 62, [4:7+1], "a", "b"
tab = array, U08, 64, [8x1], "", 1, -100, 0, 1, 0
grid = array, U08, 100, [3 x 2], "", 1, 0, 0, 1, 0
cur = array, U08, 80, [4], "", 2, 0, 0, 1, 0
conv = scalar, U08, 0, "", {x < 200 ? x * 0.1 : 20}, {x}, 0, 1, 1
[OutputChannels]
sum1 = {rt / dt + lat[-1]}, "", ""
""")
        self.assertEqual(method(files, "rt"), "return scalar_u16(-1, 14, 0.004, 0.0)")
        self.assertEqual(method(files, "sig"), "return scalar_s08(-1, 3, 1.0, -10.0)")
        self.assertEqual(method(files, "lat"), "return scalar_s32(-2, 3, 1.0, 0.0)")
        self.assertEqual(method(files, "cfg"), "return scalar_u08(7, 126, 100.0, 0.0)")
        self.assertEqual(method(files, "bf"), "return bits_u08(7, 62, 4, 7, 1)")
        self.assertEqual(method(files, "tab"), "return array_u08(7, 64, 1, 8, 1.0, -100.0)")
        self.assertEqual(method(files, "cur"), "return array_u08(7, 80, 1, 4, 2.0, 0.0)")
        # Shapes are written columns first: [3 x 2] is two rows of three cells.
        self.assertEqual(method(files, "grid"), "return array_u08(7, 100, 2, 3, 1.0, 0.0)")
        self.assertIn("scalar_custom(7, 0, 1, false, false, &IniFile_T::conv_from_raw)", method(files, "conv"))
        self.assertEqual(method(files, "sum1"), 'return ((rt() / dt()) + previous(L"lat"))')
        header = files["IniFile_T.h"]
        self.assertIn("QuorMatrix<double> tab();", header)
        self.assertIn("double conv_from_raw(double x);", header)
        maps = files["IniFile_T_maps.cpp"]
        self.assertIn('{L"tab", &Self::tab}', maps)
        self.assertIn('{L"fw_build", &Self::fw_build}', maps)

    def test_variants_are_numbered_in_order_with_their_conditions(self):
        _, files = generate(HEAD + """[Constants]
page = 5
#if CELSIUS
tt = scalar, U08, 115, "", 1, -100, 0, 1, 0
#else
tt = scalar, U08, 115, "", 1.8, -82, 0, 1, 0
#endif
#if KNOCK_ALTERNATIVE
#if KNOCK_DEBUG
kk = {1}, "", "", "", 0
#else
kk = {2}, "", "", "", 0
#endif
#endif
aa = scalar, U08, 0, "", 1, 0, 0, 1, 0
;@variant aa = scalar, U08, 0, "", 1, 0, 0, 1, 0
""")
        maps = files["IniFile_T_maps.cpp"]
        # A ";@variant" line is a second unconditional variant, registered after the first.
        self.assertIn('{L"aa", 0x0, 0x0, &Self::aa_0}', maps)
        self.assertIn('{L"aa", 0x0, 0x0, &Self::aa_1}', maps)
        self.assertEqual(method(files, "aa_1"), "return scalar_u08(5, 0, 1.0, 0.0)")
        self.assertIn('{L"tt", 0x8000, 0x8000, &Self::tt_0}', maps)
        self.assertIn('{L"tt", 0x8000, 0x0, &Self::tt_1}', maps)
        self.assertIn('{L"kk", 0x80080, 0x80080, &Self::kk_0}', maps)
        self.assertIn('{L"kk", 0x80080, 0x80, &Self::kk_1}', maps)
        self.assertEqual(method(files, "tt"), 'return call(L"tt")')
        self.assertNotIn('{L"tt", &Self::', maps)

    def test_a_partial_description_says_so(self):
        _, files = generate(HEAD + ';@expect values=9\n;@partial\n[OutputChannels]\naa = {1}, "", ""\n')
        self.assertIn("bool isComplete() const override { return false; }", files["IniFile_T.h"])
        _, files = generate(HEAD + ';@expect values=7\n[OutputChannels]\naa = {1}, "", ""\n')
        self.assertIn("bool isComplete() const override { return true; }", files["IniFile_T.h"])

    def test_cases_and_manifest(self):
        _, files = generate(HEAD + "[Constants]\npage = 5\naa = scalar, U08, 0, \"\", 1, 0, 0, 1, 0\n",
                            "; c\nKNOCK_DEBUG=0 KNOCK_ALTERNATIVE=1\n-\n")
        maps = files["IniFile_T_maps.cpp"]
        self.assertIn("{2, {0x80000, 0x80}, {0, 1}},", maps)
        self.assertIn("{0, {0x0, 0x0}, {0, 0}},", maps)
        self.assertIn("cases 2 2", files["IniFile_T.manifest"])
        self.assertIn("item aa value independent", files["IniFile_T.manifest"])


class Refusals(unittest.TestCase):
    CASES = [
        ("unknown name 'nosuch'", 3, '[OutputChannels]\naa = {nosuch + 1}, "", ""\n'),
        ("table 'tab' is used as a value", 5,
         '[Constants]\npage = 1\ntab = array, U08, 0, [4], "", 1, 0, 0, 1, 0\nvv = {tab + 1}, "", "", "", 0\n'),
        ("value 'vv' is used as a table", 5,
         '[Constants]\npage = 1\nvv = scalar, U08, 0, "", 1, 0, 0, 1, 0\nww = {interpolate2d(vv, vv, 1)}, "", "", "", 0\n'),
        ("cycle", 4, '[OutputChannels]\naa = {bb + 1}, "", ""\nbb = {aa * 2}, "", ""\n'),
        ("cycle", 3, '[OutputChannels]\naa = {aa[-1] + 1}, "", ""\n'),
        ("cycle", 8, '[OutputChannels]\n#if CELSIUS\nff = {gg}, "", ""\n#else\nff = {1}, "", ""\n#endif\n'
                     'gg = {ff + 1}, "", ""\n'),
        ("cycle", 7, '[OutputChannels]\n#if CELSIUS\nff = {gg}, "", ""\n#endif\n#if ALS\ngg = {ff + 1}, "", ""\n'
                     '#endif\n'),
        ("unknown define 'CELCIUS'", 3, '[Constants]\n#if CELCIUS\n#endif\n'),
        ("past byte 254", 4, '[Constants]\npage = 5\nxx = scalar, U08, 255, "", 1, 0, 0, 1, 0\n'),
        ("past byte 254", 4, '[Constants]\npage = 5\nxx = scalar, U16, 254, "", 1, 0, 0, 1, 0\n'),
        ("past byte 254", 4, '[Constants]\npage = 5\nxx = bits, U08, 300, [0:1], "a"\n'),
        ("no valid item name", 3, '[OutputChannels]\n_a = scalar, U08, 0, "", 1, 0, 0, 1, 0\n'),
        ("no valid item name", 3, '[OutputChannels]\n' + "a" * 59 + ' = scalar, U08, 0, "", 1, 0, 0, 1, 0\n'),
        ("differ only in case", 4,
         '[OutputChannels]\nRpm = scalar, U08, 0, "", 1, 0, 0, 1, 0\nrpm = scalar, U08, 1, "", 1, 0, 0, 1, 0\n'),
        ("lacks its operands", 3, '[OutputChannels]\naa = {1 +}, "", ""\n'),
        ("missing #endif", 4, '[Constants]\n#if CELSIUS\n'),
        ("';@variant' repeats an item", 4, '[Constants]\npage = 5\n;@variant xx = scalar, U08, 0, "", 1, 0, 0, 1, 0\n'),
        ("mark it ;@partial", 1, ';@expect values=9 arrays=0\n[OutputChannels]\naa = {1}, "", ""\n'),
        ("drop ;@partial", 3, ';@expect values=7 arrays=0\n;@partial\n[OutputChannels]\naa = {1}, "", ""\n'),
    ]

    def test_alternatives_of_exclusive_define_states_form_no_cycle(self):
        _, files = generate(HEAD + '[OutputChannels]\nraw = scalar, U08, 0, "", 1, 0, 0, 1, 0\n#if CELSIUS\n'
                                'aa = {bb / 2}, "", ""\nbb = {raw}, "", ""\n#else\naa = {raw}, "", ""\n'
                                'bb = {aa * 2}, "", ""\n#endif\n')
        self.assertIn("(bb() / 2.0)", method(files, "aa_0"))
        self.assertIn("(aa() * 2.0)", method(files, "bb_1"))

    def test_formula_items_remember_their_value_unless_they_carry_state(self):
        _, files = generate(HEAD + '[OutputChannels]\nraw = scalar, U08, 0, "", 1, 0, 0, 1, 0\n'
                                   'aa = {raw * 2}, "", ""\nbb = {sum(raw)}, "", ""\ncc = {bb + aa}, "", ""\n')
        src = files["IniFile_T_f.cpp"]

        def body(name):
            start = src.index("IniFile_T::%s()" % name)
            return src[start:src.index("\n}", start)]

        self.assertIn("memoGet(", body("aa"))
        self.assertNotIn("memoGet(", body("bb"))
        self.assertNotIn("memoGet(", body("cc"))
        self.assertNotIn("memoGet(", body("raw"))

    def test_each_refusal_names_its_line_and_writes_nothing(self):
        for text, line, body in self.CASES:
            with self.subTest(text=text, body=body), tempfile.TemporaryDirectory() as d:
                ini = os.path.join(d, "d.ini")
                with open(ini, "w") as f:
                    f.write(HEAD + body)
                out = os.path.join(d, "out")
                with self.assertRaises(inigen.GenError) as caught:
                    inigen.run(ini, None, "IniFile_T", "1.2.23", out)
                self.assertIn("d.ini:%d:" % line, str(caught.exception))
                self.assertIn(text, str(caught.exception))
                self.assertFalse(os.path.exists(out))

    def test_main_reports_the_error_and_fails(self):
        with tempfile.TemporaryDirectory() as d:
            ini = os.path.join(d, "d.ini")
            with open(ini, "w") as f:
                f.write(HEAD + '[OutputChannels]\naa = {nosuch}, "", ""\n')
            self.assertEqual(inigen.main(["--ini", ini, "--class", "X", "--version", "1.2.23",
                                          "--out", os.path.join(d, "o")]), 1)


class Formulas(unittest.TestCase):
    def tree(self, text):
        def err(m):
            raise AssertionError(m)
        return inigen.parse_formula(text, err)

    def show(self, node):
        if node.kind == "num":
            return "%g" % node.value
        if node.kind in ("name", "prev", "str"):
            return node.value + ("[-1]" if node.kind == "prev" else "")
        return "(%s %s)" % (node.value, " ".join(self.show(a) for a in node.args))

    def test_grouping_follows_the_formula_evaluator(self):
        for text, shown in [
            ("1 + 2 * 3", "(+ 1 (* 2 3))"),
            ("10 - 4 - 3", "(- (- 10 4) 3)"),
            ("a & b == c", "(& a (== b c))"),
            ("1 ? 2 : 0 ? 3 : 4", "(? (? 1 2 0) 3 4)"),
            ("!a + b", "(+ (! a) b)"),
            ("x[-1] - -2", "(- x[-1] -2)"),
            ("floor(a / 2)", "(floor (/ a 2))"),
        ]:
            self.assertEqual(self.show(self.tree(text)), shown, text)

    def test_a_name_runs_on_through_a_minus(self):
        # The evaluator reads "a-b" as one name, which no item has: the generator refuses it too.
        with self.assertRaisesRegex(AssertionError, "'a-b' is no item name"):
            self.tree("a-b")


class Output(unittest.TestCase):
    def test_only_changed_files_are_rewritten(self):
        with tempfile.TemporaryDirectory() as d:
            ini = os.path.join(d, "d.ini")
            with open(ini, "w") as f:
                f.write(HEAD + '[OutputChannels]\naa = scalar, U08, 0, "", 1, 0, 0, 1, 0\n')
            out = os.path.join(d, "o")
            inigen.run(ini, None, "IniFile_T", "1.2.23", out)
            header = os.path.join(out, "IniFile_T.h")
            os.utime(header, (1, 1))
            inigen.run(ini, None, "IniFile_T", "1.2.23", out)
            self.assertEqual(os.stat(header).st_mtime, 1)


if __name__ == "__main__":
    unittest.main()
