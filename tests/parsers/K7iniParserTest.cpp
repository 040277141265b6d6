#include "config/ErrorPresenter.h"
#include "tests/parsers/ParserTestSupport.h"

#include <gtest/gtest.h>

namespace {
// Looks for a part of the message, so a path or other text around it does not matter.
bool hasProblem(const wxArrayString& problems, const wxString& text)
{
    for (const wxString& p : problems)
        if (p.Contains(text))
            return true;
    return false;
}

wxString joined(const wxArrayString& problems)
{
    wxString all;
    for (const wxString& p : problems)
        all += p + " | ";
    return all;
}
} // namespace

TEST(K7iniParser, EveryLineErrorCostsItsLineOnly)
{
    // The cases cover type, shape, bit range and offset. A number too large to read and one that
    // is merely out of range are both refused: [99999999999x2] and [1000x1000] end in the same
    // array size 1 error.
    struct Case
    {
        const char* line;
        const char* problem;
    } cases[] = {
        {"x = scalar, X08, 0, \"\", 1, 0, 0, 1, 0", "Type field error! in line :2"},
        // The model keeps a float in four bytes: a narrower one has no encoding and is refused.
        {"x = scalar, F08, 0, \"\", 1, 0, 0, 1, 0", "Type field error! in line :2"},
        {"x = scalar, F16, 0, \"\", 1, 0, 0, 1, 0", "Type field error! in line :2"},
        {"x = array, F24, 0, [4], \"\", 1, 0", "Type field error! in line :2"},
        {"x = bits, F16, 0, [0:3], \"x\"", "Type field error! in line :2"},
        {"x = array, U08, 0, [abc], \"\", 1, 0", "Array Shape error! in line :2"},
        {"x = array, U08, 0, [y:4], \"\", 1, 0", "Array xOrder error! in line :2"},
        {"x = array, U08, 0, [99999999999], \"\"", "Array size error! in line :2"},
        {"x = array, U08, 0, [99999999999x2], \"\"", "Array size 1 error! in line :2"},
        {"x = array, U08, 0, [2x99999999999], \"\"", "Array size 2 error! in line :2"},
        {"x = array, U08, 0, [1000x1000], \"\"", "Array size 1 error! in line :2"},
        {"x = bits, U08, 0, [a:b], \"x\"", "BitField error! in line :2"},
        {"x = bits, U08, 0, [99999999999:1], \"x\"", "loBit value error! in line :2"},
        {"x = bits, U08, 0, [1:99999999999], \"x\"", "hiBit value error! in line :2"},
        {"x = bits, U08, 0, [1:2+99999999999], \"x\"", "offsBit value error! in line :2"},
        {"x = bits, U08, 0, [0:40], \"x\"", "BitField error! in line :2"},
        {"x = scalar, U08, nowhere, \"\", 1", "Offset error! in line :2"},
        {"x = scalar, U08, 99999999, \"\", 1", "Offset error! in line :2"},
    };
    for (const Case& c : cases)
    {
        ParsedIni ini(std::string("[Constants]\npage = 1\n") + c.line +
                      "\nafter = scalar, U08, 1, \"\", 1\n");
        EXPECT_TRUE(hasProblem(ini.problems(), c.problem)) << c.line << " -> " << joined(ini.problems());
        EXPECT_EQ(ini.data.getSymbol("x"), nullptr) << c.line;
        EXPECT_NE(ini.data.getSymbol("after"), nullptr) << c.line;
    }
}

TEST(K7iniParser, ConditionsAndDirectives)
{
    // The keys are in capitals, while the text also asks for "off"; the lookup has to find OFF, or
    // a second problem would be reported.
    BoolHash flags;
    flags["ON"] = true;
    flags["OFF"] = false;
    ParsedIni ini(
        "[Constants]\n"
        "#if ON\n#if off\nnever = scalar, U08, 0, \"\", 1\n#else\nonElse = scalar, U08, 1, \"\", 1\n"
        "#endif\n#else\nneverElse = scalar, U08, 2, \"\", 1\n#endif\n"
        "#if MISSING\nmissing = scalar, U08, 3, \"\", 1\n#endif\n"
        "#if OFF\n#else\n#else\nsecondElse = scalar, U08, 4, \"\", 1\n#endif\n"
        "#if OFF\n[OutputChannels]\nskipped = scalar, U08, 0, \"\", 1\n#endif\n"
        "shown = scalar, U08, 1, \"\", 1\n"
        "else = scalar, U08, 5, \"\", 1\n"
        "  ; comment\n\n"
        "#pragma once\n",
        &flags);
    EXPECT_NE(ini.data.getSymbol("onElse"), nullptr);
    EXPECT_EQ(ini.data.getSymbol("never"), nullptr);
    EXPECT_EQ(ini.data.getSymbol("neverElse"), nullptr) << "the inner #else belongs to the inner #if";
    EXPECT_EQ(ini.data.getSymbol("missing"), nullptr);
    EXPECT_TRUE(hasProblem(ini.problems(), "MISSING does not match condition!  - line: 10"));
    EXPECT_NE(ini.data.getSymbol("secondElse"), nullptr) << "a second #else stays in the else branch";
    EXPECT_EQ(ini.data.getSymbol("skipped"), nullptr);
    EXPECT_NE(ini.data.getSymbol("shown"), nullptr)
        << "a header in a false branch still switches the section";
    // Not constant, because the skipped header moved the lines below it to OutputChannels.
    EXPECT_FALSE(ini.data.getSymbol("shown")->isConst());
    EXPECT_FALSE(ini.parser.isFatal()) << "a field reading \"else\" is no directive";
    EXPECT_EQ(ini.problems().size(), 1u) << joined(ini.problems());
}

TEST(K7iniParser, BrokenNestingStopsTheWholeParse)
{
    TempDir dir;
    dir.write("inc.ini", "#endif\nlater = scalar, U08, 1, \"\", 1\n");
    MTConfigData data;
    K7iniParser parser(&data, nullptr);
    parser.setIncludeDir(dir.path());
    parser.parse(
        dir.write("main.ini", "[Constants]\n#include \"inc.ini\"\nouter = scalar, U08, 2, \"\", 1\n"), true);
    EXPECT_TRUE(parser.isFatal());
    EXPECT_TRUE(hasProblem(parser.getProblems(), "IF statement missing! in line :0"));
    EXPECT_EQ(data.getSymbol("later"), nullptr);
    EXPECT_EQ(data.getSymbol("outer"), nullptr) << "the includer stops too";
}

namespace {
// Records what goes to the user's log, with the type number in front, so that one comparison
// covers type and text. The other two calls are swallowed.
class UserLogLines : public ErrorPresenterIF
{
public:
    void showError(const wxString&, const wxString&) override {}
    void userLog(int type, const wxString& text) override
    {
        lines.push_back(wxString::Format("%d|", type) + text);
    }
    void userMessage(const wxString&, const std::map<wxString, wxString>&) override {}
    std::vector<wxString> lines;
};
} // namespace

TEST(K7iniParser, AnIncludeWithoutAnIncludeFolderIsReportedMissing)
{
    UserLogLines userLog;
    // userLog is declared first and so outlives the scoped presenter that was given a reference to
    // it.
    ErrorPresenter::Scoped presenter(userLog);
    TempDir dir;
    MTConfigData data;
    K7iniParser parser(&data, nullptr);
    parser.setIncludeDir(wxString());
    parser.parse(
        dir.write("main.ini", "#include \"extra.ini\"\n[Constants]\nkept = scalar, U08, 1, \"\", 1\n"), true);
    EXPECT_NE(data.getSymbol("kept"), nullptr);
    EXPECT_TRUE(hasProblem(parser.getProblems(), "Include not found: extra.ini"))
        << joined(parser.getProblems());
}

TEST(K7iniParser, IncludesAreConfinedAndBounded)
{
    UserLogLines userLog;
    ErrorPresenter::Scoped presenter(userLog);
    TempDir dir;
    dir.write("Other.INI", "[Constants]\nviaCase = scalar, U08, 1, \"\", 1\n");
    dir.write("self.ini", "#include \"self.ini\"\n");
    dir.write("a.ini", "#include \"b.ini\"\n");
    // b.ini must go on after its include of a.ini is refused as a cycle; fromB proves it.
    dir.write("b.ini", "#include \"a.ini\"\n[Constants]\nfromB = scalar, U08, 2, \"\", 1\n");
    MTConfigData data;
    K7iniParser parser(&data, nullptr);
    parser.setIncludeDir(dir.path());
    // Names with a folder part are refused, whether they climb out of the include folder or go
    // down into sub. The unquoted include yields an empty name, so its message ends with the
    // folder.
    parser.parse(dir.write("main.ini",
                           "#include \"other.ini\"\n#include \"self.ini\"\n#include \"a.ini\"\n"
                           "#include \"../etc/passwd\"\n#include \"sub/x.ini\"\n#include noquotes\n"
                           "#include \"absent.ini\"\n#if ON\n#endif\n#include \"Other.INI\"\n"),
                 true);
    const wxArrayString& problems = parser.getProblems();
    EXPECT_NE(data.getSymbol("viaCase"), nullptr);
    EXPECT_NE(data.getSymbol("fromB"), nullptr);
    EXPECT_TRUE(hasProblem(problems, "Include cycle: ")) << joined(problems);
    EXPECT_TRUE(hasProblem(problems, "Include refused: ../etc/passwd"));
    EXPECT_TRUE(hasProblem(problems, "Include refused: sub/x.ini"));
    EXPECT_TRUE(hasProblem(problems, "Include not found: " + parser.getPriv()->m_includeDir + "absent.ini"));
    // Index compares whole strings; a search for part of the text would already be satisfied by
    // the absent.ini message.
    EXPECT_NE(problems.Index("Include not found: " + parser.getPriv()->m_includeDir), wxNOT_FOUND)
        << "no quotes, no name: " << joined(problems);
    // Exactly two lines, in this order: a refused or cyclic include goes into the problems but not
    // into the user's log.
    EXPECT_EQ(userLog.lines, (std::vector<wxString>{"2|Include not found: " + parser.getPriv()->m_includeDir,
                                                    "2|Include not found: " + parser.getPriv()->m_includeDir +
                                                        "absent.ini"}))
        << "a missing include is shown to the user";

    // Each of the 40 files includes the next under a new name, so the cycle check cannot end the
    // chain and the depth limit has to.
    TempDir deep;
    for (int i = 0; i < 40; ++i)
        deep.write(wxString::Format("d%d.ini", i),
                   wxString::Format("#include \"d%d.ini\"\n", i + 1).ToStdString());
    MTConfigData deepData;
    K7iniParser deepParser(&deepData, nullptr);
    deepParser.setIncludeDir(deep.path());
    deepParser.parse(deep.file("d0.ini"), true);
    EXPECT_TRUE(hasProblem(deepParser.getProblems(), "Include too deep: "));
}

TEST(K7iniParser, ParamsFlagsAndSignature)
{
    BoolHash flags;
    // The table starts empty; A gets into it through the [Params] section. A value counts by its
    // whole part: 2.5 is true, 0.9 becomes 0 and is false, -1 is true because it is not 0, and a
    // word reads as 0.
    ParsedIni ini("[Params]\nA = 1\nB = 2.5\nC = -1\nD = 0\nE = 0.9\nF = word\nlow = 1\n2FAST = 1\n"
                  "[MegaTune]\nsignature = \"first\"\nsignature = \"second\"\nother = \"x\"\n"
                  "[Constants]\n#if a\nfromA = scalar, U08, 0, \"\", 1\n#endif\n#if low\nlower = scalar, "
                  "U08, 1, \"\", 1\n#endif\n",
                  &flags);
    BoolHash& params = ini.data.m_params;
    EXPECT_TRUE(params["A"]);
    EXPECT_TRUE(params["B"]);
    EXPECT_TRUE(params["C"]);
    EXPECT_FALSE(params["D"]);
    EXPECT_FALSE(params["E"]);
    EXPECT_FALSE(params["F"]);
    EXPECT_FALSE(params["2"]) << "a name starting with a digit splits; the word's value 0 makes it false";
    EXPECT_TRUE(flags["A"]) << "the caller's flag table sees the params";
    EXPECT_NE(ini.data.getSymbol("fromA"), nullptr) << "#if looks flags up in upper case";
    // low is stored as written, but #if low asks for LOW and does not find it.
    EXPECT_EQ(ini.data.getSymbol("lower"), nullptr);
    EXPECT_EQ(ini.data.m_signature, "second");
}

TEST(K7iniParser, ScaleFactorsAreReadExactly)
{
    ParsedIni ini("[Constants]\npage = 1\nfine = scalar, U08, 0, \"\", 0.3, 0\n"
                  "step = scalar, U08, 1, \"\", 0.09765625, 0\n");
    const Symbol* fine = ini.data.getSymbol("fine");
    ASSERT_NE(fine, nullptr);
    // Exact equality is intended: the scale has to be the same double the compiler makes of 0.3,
    // because a difference in the last bit can change the raw value written below.
    EXPECT_EQ(fine->m_scale, 0.3);
    // 0.45 / 0.3 lies just above 1.5 and takes raw 2; with the scale an ulp high it fell below to 1.
    unsigned char bytes[2] = {0, 0};
    ASSERT_TRUE(fine->writeValue(0.45, bytes, sizeof(bytes)));
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(ini.data.getSymbol("step")->m_scale, 0.09765625);
}

TEST(K7iniParser, ConstantsLayout)
{
    // Scalar fields run type, offset, unit, scale, translation, low, high, digits. Fields left out
    // at the end are allowed, as in short, whose translation reads 0.
    ParsedIni ini("[Constants]\npage = 2\n"
                  "a = scalar, U16, 10, \"ms\", 0.5, 1, 2, 3, 4\n"
                  "short = scalar, S08, 12, \"u\", 2\n"
                  "tr = scalar, U08, 13, \"\", {x*2}, {x/2}, 0, 9, 1\n"
                  "arr = array, U08, 20, [ 16 x 12 ], \"%\", 1, 0, 0, 255, 0\n"
                  "vec = array, S16, 400, [Y:8], \"\"\n"
                  "bit = bits, U08, 14, [2:4+1], \"a\", \"b\", {cond}, \"ignored\"\n"
                  "same = scalar, U08, a, \"\", 1\n"
                  "ex = {a * 2}, {x / 2}, a, \"u\", 3\n"
                  "dup = scalar, U08, 1, \"\", 1\n"
                  "dup = scalar, U08, 2, \"\", 1\n"
                  "page\n"
                  "z = scalar, F32xx, 0, \"\", 1\n"
                  "page = 2\nlate = scalar, U08, 5, \"\", 1\n"
                  "[OutputChannels]\nrt = scalar, U16, 30, \"\", 1, 0, \"lo\", \"hi\", 0\n"
                  "[SymbolAlias]\nnotYet alias0\na aliasA\n");
    MTConfigData& d = ini.data;
    Symbol* a = d.getSymbol("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_sizeOf, 2);
    EXPECT_EQ(a->m_pageNo, 2);
    EXPECT_EQ(a->m_source, 5);
    EXPECT_EQ(a->m_scale, 0.5);
    EXPECT_EQ(a->m_digits, 4);
    EXPECT_EQ(a->m_alias, "aliasA");
    // An alias binds to a symbol that is already defined; notYet names none, so alias0 leads
    // nowhere.
    EXPECT_EQ(d.getSymbol("aliasA")->m_offset, 10);
    EXPECT_EQ(d.getSymbol("alias0"), nullptr);
    Symbol* s = d.getSymbol("short");
    EXPECT_TRUE(s->m_signed);
    EXPECT_EQ(s->m_scale, 2);
    EXPECT_EQ(s->m_trans, 0);
    EXPECT_EQ(d.getSymbol("tr")->m_exprFromRaw, "x*2");
    EXPECT_EQ(d.getSymbol("tr")->m_scale, 0);
    Symbol* arr = d.getSymbol("arr");
    EXPECT_EQ(arr->m_order, 2);
    EXPECT_EQ(arr->m_shape[0], 16);
    EXPECT_EQ(arr->m_shape[1], 12);
    EXPECT_TRUE(arr->m_xOrder);
    Symbol* vec = d.getSymbol("vec");
    EXPECT_EQ(vec->m_order, 1);
    // The Y: prefix turns the order flag off; without a prefix it is on, as arr shows.
    EXPECT_FALSE(vec->m_xOrder);
    EXPECT_EQ(vec->m_scale, 0) << "a missing Scale field reads 0";
    Symbol* bit = d.getSymbol("bit");
    // In [2:4+1] the numbers are low bit, high bit and an offset. The texts end at the condition,
    // so "ignored" does not become a third one.
    EXPECT_EQ(bit->m_bitLo, 2);
    EXPECT_EQ(bit->m_bitOfs, 1);
    EXPECT_EQ(bit->m_bitFields.GetCount(), 2u);
    EXPECT_EQ(bit->m_condition, "cond");
    // The offset field may name an earlier symbol, here a at 10.
    EXPECT_EQ(d.getSymbol("same")->m_offset, 10);
    // An entry made of expressions has the first for reading and the second for writing into the
    // target a. It belongs to no page, hence the -1.
    Symbol* ex = d.getSymbol("ex");
    EXPECT_EQ(ex->m_writeExpr, "x / 2");
    EXPECT_EQ(ex->m_writeTarget, "a");
    EXPECT_EQ(ex->m_trans, 1);
    EXPECT_EQ(ex->m_digits, 3);
    EXPECT_EQ(ex->m_pageNo, -1);
    EXPECT_EQ(d.getSymbol("dup")->m_offset, 2);
    EXPECT_TRUE(hasProblem(ini.problems(), "Duplicate symbol! : dup - line : 11"));
    EXPECT_EQ(d.getSymbol("z")->m_pageNo, 0) << "a page line without number sets page 0";
    EXPECT_TRUE(d.getSymbol("z")->m_float);
    // vec, eight 2-byte values from 400, had taken the highest offset of page 2 to 415. After the
    // second page line late at 5 is the one definition that counts.
    EXPECT_EQ(d.m_maxUsedPageOffsets[2], 5) << "a second page line restarts the page's highest offset";
    EXPECT_EQ(d.getSymbol("rt")->m_pageNo, 2);
    EXPECT_EQ(d.getSymbol("rt")->m_channelText1, "lo");
    EXPECT_EQ(d.maxUsedRealtimeOffset, 31);
}

TEST(K7iniParser, OrphanLinesAreDroppedWithAProblem)
{
    const char* sections[] = {
        "[TableEditor]\nxBins = a, b\n",   "[SuperTable]\ntable = t, {1}\n",
        "[TableMapper]\nzBins = t\n",      "[CurveEditor]\nxAxis = 0, 1, 2\n",
        "[SuperCurve]\ncurve = c, {1}\n",  "[UserDefined]\nfield = \"x\", y\n",
        "[UserDefined]\ntopicHelp = h\n",  "[InterpolationWidget]\nx0 = \"x\", 1\n",
        "[ExpressionGrid]\nrow = \"a\"\n",
    };
    for (const char* text : sections)
    {
        ParsedIni ini(text);
        EXPECT_TRUE(hasProblem(ini.problems(), "No definition open for this line! - line : 1")) << text;
    }
    // The open definitions belong to one parse: a second parse does not reach the first one's.
    MTConfigData data;
    {
        // The inner scope ends the first parse together with its data, so a definition left open
        // would now refer to something already gone.
        ParsedIni first("[CurveEditor]\ncurve = c, \"t\"\n");
    }
    ParsedIni second("[CurveEditor]\nxAxis = 0, 1, 2\n");
    EXPECT_EQ(second.problems().size(), 1u);
}

TEST(K7iniParser, EditorSections)
{
    ParsedIni ini(
        "[TableEditor]\n"
        "table = T, M, \"Title\"\nxBins = xs, xr\nnumberWidth = 4.9\nlargeCellStep = 0.5\nuseTableMapper = "
        "2\n"
        "table = S\nyBins = ys, yr\nnumberPrec\n"
        "table = Q, Q, \"same\"\n"
        "[SuperTable]\nsupertable = st\nTABLE = T, {c}\nSuperTable = ignored\n"
        "[TableMapper]\nname = m\nzBins = a, b\nname = m\n"
        "[CurveEditor]\ncurve = c, \"t\"\nxAxis = 0, 8000, 5.7\nxBins = b, r, "
        "READONLY\nSHOWverticalHELPline\n"
        "xbinssteps = 1, 2\n"
        "[UserDefined]\ndialog = d, \"Dialog\", 2.7\nfield = \"A#B\", sym\nfield = \"A#\", sym\nfield = "
        "\"#B\"\n"
        "TOPICHELP = topic\nHELP = h\ntext = \"one \"\nTEXT = \"two\"\ndialog = outputChannels, \"O\"\n"
        "dialog = d, \"Other title\"\nfield = \"late\"\n"
        "[Menu]\nsubMenu = early, \"E\"\nmenu = \"M\"\nsubMenu = d, \"Open\", {cond}\nmenu = \"M\"\n"
        "subMenu = d2, \"Two\", 3, {c2}\n"
        "[InterpolationWidget]\ninterpolationWidget = w, \"W\"\nyAxis = 0, 1, 10.9\n"
        "x0 = \"l\", word\nx1 = \"l\", 2.50\ny0 = \"l\", {e}\ny1 = \"l\", \"q\"\n"
        "[ExpressionGrid]\nname = g, \"G\"\nrow = \"a\", \"b\"\nrow = \"c\", \"d\", \"e\"\n"
        "col_format = 3, 1, left\ncol_format = 0, 1, center\ncell_format = 2, 0, 1, x\n"
        "link = 1, 2, \"dlg\", a, b, 3, {cond}, extra\ndisable_col = 3\nline_enable = 7, {c}\n"
        "name = g, \"second\"\n");
    MTConfigData& d = ini.data;
    // One table line with two names makes two editors, the second being the 3D twin. The xBins and
    // largeCellStep lines reach M as well, while useTableMapper stays with T.
    QuorTableDesc* t = d.m_tableEditors["T"];
    QuorTableDesc* m = d.m_tableEditors["M"];
    EXPECT_EQ(m->twinName, "T");
    EXPECT_TRUE(m->is3D);
    EXPECT_EQ(m->xRTSymbol, "xr");
    EXPECT_EQ(t->numberWidth, 4);
    EXPECT_EQ(m->largeCellStep, 0.5);
    EXPECT_TRUE(t->useTableMapper);
    EXPECT_FALSE(m->useTableMapper);
    EXPECT_EQ(d.m_userConfigGaugeDescs["M"].m_kind, "table3d");
    EXPECT_EQ(d.m_tableEditors["S"]->numberPrecision, 0);
    EXPECT_EQ(m->ySTSymbol, "") << "a table without twin changes no other table";
    // Both names being Q gives a table that is its own twin: one editor, marked 3D and used as the
    // gauge object.
    EXPECT_TRUE(d.m_tableEditors["Q"]->is3D);
    EXPECT_EQ(d.m_userConfigGaugeDescs["Q"].m_object, d.m_tableEditors["Q"]);

    EXPECT_EQ(d.m_superTables["st"]->records.GetCount(), 1u);
    EXPECT_EQ(d.m_superTables[""]->records.GetCount(), 1u);
    EXPECT_EQ(d.m_userConfigGaugeDescs[""].m_kind, "supertable3d");
    // The second name line starts m afresh, which discards a and b.
    EXPECT_TRUE(d.m_tableMappers["m"]->tables.IsEmpty());

    QuorCurveDialogDesc* c = d.m_curveEditors["c"];
    EXPECT_EQ(c->xMax, 8000);
    EXPECT_EQ(c->xPointCount, 5);
    EXPECT_FALSE(c->xBinsReadOnly);
    EXPECT_TRUE(c->verticalHelpLine);
    EXPECT_EQ(c->xSteps[1], 2);

    UserDialog* dialog = d.m_userDialogs->find("d");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_number, 2);
    EXPECT_EQ(dialog->m_title, "Dialog");
    // The repeated dialog line adds "late" to the existing d and leaves title and number as they
    // were, which makes four fields. In a label the part up to '#' is cut off if something follows
    // it, so "A#B" becomes B but "A#" stays.
    ASSERT_EQ(dialog->m_fields.size(), 4u);
    EXPECT_EQ(dialog->m_fields[0].m_label, "B");
    EXPECT_EQ(dialog->m_fields[1].m_label, "A#");
    EXPECT_EQ(dialog->m_fields[2].m_label, "B");
    EXPECT_EQ(dialog->m_helpID, "topic");
    EXPECT_EQ(d.m_helpTexts["h"], "one two");
    EXPECT_NE(dynamic_cast<StringObject*>(d.m_userConfigGaugeDescs["outputChannels"].m_object), nullptr);

    // A subMenu line before any menu line opens a menu called default, and the repeated "M"
    // continues the first M: two menus, not three.
    ASSERT_EQ(d.m_userMenus->GetCount(), 2u);
    EXPECT_EQ((*d.m_userMenus)[0].m_title, "default");
    const UserMenu& menu = (*d.m_userMenus)[1];
    ASSERT_EQ(menu.m_items.size(), 2u);
    // The third place belongs to the number. The {cond} written there reads as 0 and is not taken
    // as a condition; d2 has a 3 in that place and keeps c2.
    EXPECT_EQ(menu.m_items[0].m_number, 0);
    EXPECT_EQ(menu.m_items[0].m_condition, "");
    EXPECT_EQ(menu.m_items[1].m_condition, "c2");
    EXPECT_EQ(d.getMenuAndDialogNameByDialogId("d"), "M:Open");

    InterpolationWidgetDescriptor* w = d.m_interpolationWidgets["w"];
    EXPECT_EQ(w->yAxis.pointCount, 10);
    // The spelling of the value decides the type: bare word, digits or braces, while quotes make
    // it invalid. Numbers are kept as text, so 2.50 keeps its last zero.
    EXPECT_EQ(w->x0.type, InterpolationWidgetInputField::VARIABLE);
    EXPECT_EQ(w->x1.type, InterpolationWidgetInputField::NUMBER);
    EXPECT_EQ(w->x1.value, "2.50");
    EXPECT_EQ(w->y0.type, InterpolationWidgetInputField::EXPRESSION);
    EXPECT_EQ(w->y1.type, InterpolationWidgetInputField::INVALID);

    ASSERT_EQ(d.m_expressionGrids.size(), 2u);
    ExpressionGridDescriptor* g = d.getExpressionGridDescriptor("g");
    EXPECT_EQ(g->m_title, "G");
    EXPECT_EQ(g->rows(), 2);
    EXPECT_EQ(g->cols(), 3);
    EXPECT_EQ(g->cell(0, 2).m_intDigits, 0) << "widening adds cells with numbers 0";
    // center on column 0 gives 256 in both rows. Column 3 and row 2 of the other two format lines
    // lie outside the 2 by 3 grid and change nothing.
    EXPECT_EQ(g->cell(1, 0).m_align, 256);
    EXPECT_EQ(g->cell(0, 0).m_decimals, 1);
    // a and b become parameters, 3 an extra argument, and the word after the condition ends up in
    // neither list.
    ASSERT_EQ(g->cell(1, 2).m_links.size(), 1u);
    const ExpressionCellLink& link = g->cell(1, 2).m_links[0];
    EXPECT_EQ(link.m_params.GetCount(), 2u);
    EXPECT_EQ(link.m_extraArgs.GetCount(), 1u);
    EXPECT_EQ(link.m_condition, "cond");
    EXPECT_EQ(g->m_disableCol, -1);
    EXPECT_EQ(g->m_lineEnable[7], "c");
}

TEST(K7iniParser, ExpressionGridLinesShapeTheirGrid)
{
    // The order of these lines matters, because formats and disable_col act on the grid as it
    // stands when they are read. The first row makes two columns, the second widens the grid to
    // four, and the third is one cell short.
    ParsedIni ini("[ExpressionGrid]\n"
                  "name = g, \"G\"\n"
                  "col_format = 0, 3, left\n"
                  "disable_col = 0\n"
                  "row = \"a\", \"b\"\n"
                  "col_format = 1, 2, right\n"
                  "row = \"c\", \"d\", \"e\", \"f\"\n"
                  "row = \"g\", \"h\", \"i\"\n"
                  "cell_format = 0, 0, 2, center\n"
                  "cell_format = 2, 0, 1\n"
                  "help = word, 9, \"outside\"\n"
                  "help = word, 1, \"named row\"\n"
                  "link = 1, 1, \"dlg\", {c}, extra\n"
                  "line_enable = 40, {x}\n"
                  "disable_col = 4\n"
                  "disable_col = 3\n"
                  "name = g, \"second\"\n");
    ExpressionGridDescriptor* g = ini.data.getExpressionGridDescriptor("g");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_title, "G") << "the first of two grids of one name";
    EXPECT_EQ(ini.data.m_expressionGrids.size(), 2u);
    ASSERT_EQ(g->rows(), 3);
    ASSERT_EQ(g->cols(), 4);
    // Cells a longer row adds above start empty with numbers 0; a short row's missing cell has -1.
    const ExpressionCellDescriptor& widened = g->cell(0, 3);
    EXPECT_EQ(widened.m_text, "");
    EXPECT_EQ(widened.m_align, 0);
    EXPECT_EQ(widened.m_decimals, 0);
    const ExpressionCellDescriptor& missing = g->cell(2, 3);
    EXPECT_EQ(missing.m_text, "");
    EXPECT_EQ(missing.m_align, -1);
    EXPECT_EQ(missing.m_decimals, -1);
    EXPECT_EQ(missing.m_intDigits, -1);
    // A column format applies to the rows above it only; one before any row changes nothing.
    EXPECT_EQ(g->cell(0, 1).m_decimals, 2);
    EXPECT_EQ(g->cell(0, 1).m_align, 512);
    EXPECT_EQ(g->cell(1, 1).m_decimals, -1);
    EXPECT_EQ(g->cell(1, 0).m_decimals, -1);
    EXPECT_EQ(g->cell(0, 0).m_decimals, 2);
    EXPECT_EQ(g->cell(0, 0).m_align, 256) << "alignment texts in any case";
    EXPECT_EQ(g->cell(2, 0).m_align, 512) << "no alignment text";
    EXPECT_EQ(g->cell(0, 1).m_help, "named row") << "a row written as a name is row 0";
    ASSERT_EQ(g->cell(1, 1).m_links.size(), 1u) << "tokens after the condition are dropped, the link kept";
    EXPECT_EQ(g->cell(1, 1).m_links[0].m_condition, "c");
    EXPECT_TRUE(g->cell(1, 1).m_links[0].m_extraArgs.IsEmpty());
    EXPECT_EQ(g->m_lineEnable[40], "x") << "an enable of a missing row is kept for the gauge to report";
    // With four columns the valid numbers are 0 to 3, so 4 is refused and the 3 after it is taken.
    EXPECT_EQ(g->m_disableCol, 3) << "disable_col before any row took only -1; 4 is outside";
}

TEST(K7iniParser, TypeSpecs)
{
    // Letters around a valid type are ignored, as in xS24y, and the size is the bit count over 8:
    // 24 / 8 = 3. A lower-case letter, a count such as 07 and a missing or zero count are refused
    // by an exception. F32 counts as signed.
    struct Case
    {
        const char* type;
        bool ok;
        int size;
        bool isSigned;
        bool isFloat;
    } cases[] = {{"U08", true, 1, false, false},  {"S16", true, 2, true, false},
                 {"xS24y", true, 3, true, false}, {"F32", true, 4, true, true},
                 {"u08", false, 0, false, false}, {"U07", false, 0, false, false},
                 {"", false, 0, false, false},    {"U0", false, 0, false, false}};
    MTConfigData data;
    K7iniParser parser(&data, nullptr);
    for (const Case& c : cases)
    {
        Symbol s;
        if (!c.ok)
        {
            EXPECT_THROW(parser.parseTypeSpec(&s, c.type), ParserException) << c.type;
            continue;
        }
        parser.parseTypeSpec(&s, c.type);
        EXPECT_EQ(s.m_sizeOf, c.size) << c.type;
        EXPECT_EQ(s.m_signed, c.isSigned) << c.type;
        EXPECT_EQ(s.m_float, c.isFloat) << c.type;
    }
}
