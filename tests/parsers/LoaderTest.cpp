/*
 * Loads a firmware description through MTConfigHelper::parseMTConfigData and checks what lands in
 * MTConfigData. LoaderFixture first points the folders at the test data and passes the CELSIUS
 * flag that the description's conditions ask for. Several tests then write broken or shortened
 * copies of the description into a temporary config folder and check which are refused, which
 * problems are listed and that a refusal leaves no symbols behind. The others cover the
 * process-wide instance and its events, MTConfigChecker, the header and map readers, and the
 * search for files by version.
 */
#include "firmware/id/FirmwareInfo.h"
#include "parsers/HeaderParser.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigChecker.h"
#include "parsers/MTConfigHelper.h"
#include "parsers/MapFileParser.h"
#include "parsers/ParseHeader.h"
#include "tests/parsers/ParserTestSupport.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <map>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/textfile.h>

namespace {
// The version is what the tests vary: it decides which description, header and source folder a
// load picks. The device stays 1 throughout.
FirmwareInfo k7(const wxString& version)
{
    FirmwareInfo info;
    info.setDevice(1);
    info.setFirmwareVersion(version);
    return info;
}

// Counts the two load events. The handlers capture this, so the object must outlive its use as
// MTConfigHelper::s_eventHandler, and the counts are to be read only after the event loop has run.
class EventCounter : public wxEvtHandler
{
public:
    EventCounter()
    {
        Bind(FILE_PARSED_EVENT, [this](wxThreadEvent&) { ++parsed; });
        Bind(PROPER_INIFILE_NOT_FOUND, [this](wxThreadEvent&) { ++notFound; });
    }
    int parsed = 0;
    int notFound = 0;
};

struct LoaderFixture : public ::testing::Test
{
    LoaderFixture()
        : config(DH_CONFIG, testData("config")), projects(DH_PROJECTS, testData("projects")),
          descs(DH_FW_DESC, logs.path()), logsPath(DH_LOGS, logs.path())
    {
        options.sessionParams["CELSIUS"] = true;
        // Sources lie in a subfolder named after the version, such as teszt/1.2.3/status.h, so a
        // version without its own subfolder gets no SRAM symbols.
        options.firmwareSourceRoot = testData("teszt");
    }
    // Must stay declared before the folders: members are initialised in the order of declaration,
    // and descs and logsPath take logs.path() in the constructor.
    TempDir logs;
    ScopedFolder config, projects, descs, logsPath;
    MTConfigLoadOptions options;
};
} // namespace

TEST_F(LoaderFixture, LoadsTheWholeDescription)
{
    MTConfigData data;
    // The flags in options decide which conditional blocks are read. The third argument asks for
    // the notice of a finished load; ProcessWideEventsAndMissingFiles shows what false changes.
    ASSERT_TRUE(MTConfigHelper::parseMTConfigData(k7("1.2.3"), &data, true, options));
    // gtest evaluates the streamed text only when the check fails, so m_problems[0] is not touched
    // while the list is empty.
    EXPECT_TRUE(data.m_problems.IsEmpty()) << data.m_problems[0];
    EXPECT_EQ(data.m_iniVersion, "1.2.3");
    EXPECT_EQ(data.m_signature, "QK7 1.2.3");
    EXPECT_TRUE(data.isRawLambdaUsed());

    // Conditions: CELSIUS came from the session, TWOSTROKE from [Params].
    EXPECT_NE(data.getSymbol("tempOfs"), nullptr);
    // strokeA and strokeB are the two sides of one condition, as are tempOfs and tempOfsF: exactly
    // one name of a pair may exist. Finding both, or neither, means that the condition was not
    // evaluated.
    EXPECT_NE(data.getSymbol("strokeB"), nullptr);
    EXPECT_EQ(data.getSymbol("strokeA"), nullptr);
    EXPECT_EQ(data.getSymbol("tempOfsF"), nullptr);
    // The include was found although its name differs in case, and it switched the page.
    ASSERT_NE(data.getSymbol("incConst"), nullptr);
    EXPECT_EQ(data.getSymbol("incConst")->m_pageNo, 16);
    EXPECT_EQ(data.getSymbol("rpm")->m_pageNo, 16) << "channels take the last constants page";
    EXPECT_EQ(data.getSymbol("sameAsReq")->m_offset, 0);
    EXPECT_EQ(data.getSymbol("lambdaT")->m_exprToRaw, "x * 100");
    EXPECT_EQ(data.getSymbol("reqFuelAlias")->m_offset, 0);
    EXPECT_EQ(data.getSymbol("reqFuel")->m_alias, "reqFuelAlias");
    EXPECT_EQ(data.m_maxUsedPageOffsets[5], 22);
    EXPECT_EQ(data.maxUsedRealtimeOffset, 6) << "data-stream channels count too";
    EXPECT_TRUE(data.getSymbol("secret")->m_hidden);
    EXPECT_EQ(data.getSymbol("gpsSpeed")->m_source, 32);
    EXPECT_EQ(data.getSymbol("gpsSpeed")->m_group, data.getGroup("GPSData"));
    EXPECT_EQ(data.getSymbol("aimRpm")->m_source, 145);
    EXPECT_EQ(data.getSymbol("aimRpm")->m_aimValue, 7);
    EXPECT_EQ(data.getSymbol("vezaTps")->m_source, 0);
    EXPECT_EQ(data.getSymbol("packet"), nullptr);
    EXPECT_EQ(data.m_realtimeReadCommand, "A");
    EXPECT_EQ(data.m_vezaDescriptor.m_burnCommand, "B");
    EXPECT_EQ(data.m_vezaDescriptor.getPageCount(2), 1);
    EXPECT_EQ(data.m_vezaDescriptor.getEcuPageId(1), 5);
    EXPECT_EQ(data.m_vezaDescriptor.getPageReadCommand(1), "r1");
    EXPECT_EQ(data.m_dataLogEntries.size(), 2u);
    EXPECT_EQ(data.m_userData.size(), 1u);

    // Version symbols and the dependency levels of computed values.
    for (const char* name : {"fw_major", "fw_minor", "fw_build"})
        EXPECT_NE(data.getSymbol(name), nullptr) << name;
    EXPECT_EQ(data.getSymbol("fw_minor")->m_expr, "{2}");
    EXPECT_EQ(data.getSymbol("rpm100")->getPorder(), 0);
    EXPECT_EQ(data.getSymbol("load")->getPorder(), 1);

    // Header structs and the name map.
    EXPECT_NE(data.getCfgSymbol("tempOfs[1]"), nullptr);
    EXPECT_EQ(data.m_globalToIniSymbolMap["reqFuel"], "reqFuel");
    // An array is entered under its bare name and leads to its first element, while the scalar
    // reqFuel leads to itself. rpm is a known symbol too, but as a channel it gets no entry.
    EXPECT_EQ(data.m_globalToIniSymbolMap["tempOfs"], "tempOfs[0]");
    EXPECT_EQ(data.m_globalToIniSymbolMap.count("rpm"), 0u);

    // SRAM plan and symbols from the firmware sources.
    ASSERT_EQ(data.m_sramSection.realtimeStructs.size(), 1u);
    const SramRealtimeStruct& status = data.m_sramSection.realtimeStructs[0];
    // The struct covers 0x100 to 0x106, as 0x100 + 7 - 1 = 0x106. Its members carry absolute
    // addresses in m_offset, not distances from the start: pw lies 2 bytes in at 0x102, and flags,
    // 6 bytes in, is the last byte.
    EXPECT_EQ(status.address, 0x100);
    EXPECT_EQ(status.size, 7);
    EXPECT_EQ(status.refreshRate, 10);
    // Members of nested structs are named by their path joined with @, here status, then inj, then
    // pw.
    Symbol* pw = data.getSymbol("status@inj@pw");
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->m_offset, 0x102);
    EXPECT_EQ(pw->m_shape[0], 2);
    EXPECT_EQ(data.getSymbol("status@flags")->m_offset, 0x106);
    EXPECT_EQ(data.getSymbol("status@flags")->m_pageNo, 63);
    // The search by address must give the very same Symbol object as the search by name. rpm is
    // the first member, so its address equals that of the struct.
    EXPECT_EQ(data.m_symbolMgr.getSramSymbol(0x100), data.getSymbol("status@rpm"));

    // Editors, dialogs and menus.
    EXPECT_EQ(data.m_tableEditors.size(), 3u);
    EXPECT_EQ(data.m_userConfigGaugeDescs["veTable3D"].m_kind, "table3d");
    EXPECT_EQ(data.m_superTables["veSuper"]->records.GetCount(), 1u);
    EXPECT_EQ(data.m_tableMappers["veMapper"]->tables.GetCount(), 2u);
    EXPECT_TRUE(data.m_curveEditors["warmup"]->xBinsReadOnly);
    EXPECT_EQ(data.m_superCurves["warmupSuper"]->records.GetCount(), 1u);
    ASSERT_NE(data.m_userDialogs->find("fuel"), nullptr);
    EXPECT_EQ(data.m_userDialogs->find("fuel")->m_fields.size(), 3u);
    EXPECT_EQ(data.m_helpTexts["fuelHelp"], "Line one. Line two.");
    // The reverse index from a symbol to the dialogs that edit it. A symbol that no dialog edits
    // has no set at all, so callers get nullptr rather than an empty set and must test for it.
    const StringSet* editing = data.getDialogNamesBySymbol(*data.getSymbol("injMode"));
    ASSERT_NE(editing, nullptr);
    EXPECT_EQ(editing->count("fuel"), 1u);
    EXPECT_EQ(data.getDialogNamesBySymbol(*data.getSymbol("alternate")), nullptr);
    EXPECT_EQ(data.m_userMenus->GetCount(), 2u);
    // The result joins the menu title, ampersand included, and the dialog title with a colon.
    EXPECT_EQ(data.getMenuAndDialogNameByDialogId("fuel"), "&Fuel:Fuel settings");
    EXPECT_EQ(data.m_interpolationWidgets["iw1"]->yAxis.pointCount, 10);
    ASSERT_NE(data.getExpressionGridDescriptor("grid1"), nullptr);
    EXPECT_EQ(data.getExpressionGridDescriptor("grid1")->rows(), 2);

    // Loading again gives the same content.
    const size_t symbols = data.getSymbolTable().size();
    ASSERT_TRUE(MTConfigHelper::parseMTConfigData(k7("1.2.3"), &data, true, options));
    EXPECT_EQ(data.getSymbolTable().size(), symbols);
    EXPECT_EQ(data.m_sramSection.realtimeStructs.size(), 1u);
    EXPECT_EQ(data.m_helpTexts["fuelHelp"], "Line one. Line two.");

    // A later patch of the same minor number takes the nearest lower file; it has no sources of its own.
    ASSERT_TRUE(MTConfigHelper::parseMTConfigData(k7("1.2.5"), &data, true, options));
    // m_iniVersion tells the version of the file that was used, not the one asked for: 1.2.5 was
    // requested and 1.2.3 is reported.
    EXPECT_EQ(data.m_iniVersion, "1.2.3");
    // The object still held the SRAM plan of the load before. Both the plan and its symbols must
    // go, or addresses of another firmware would remain in use.
    EXPECT_TRUE(data.m_sramSection.realtimeStructs.empty());
    EXPECT_EQ(data.getSymbol("status@rpm"), nullptr);
}

TEST_F(LoaderFixture, ProcessWideEventsAndMissingFiles)
{
    EventCounter events;
    // Creates the process-wide description, which a load fills when its target is nullptr. It has
    // to exist before the first such load and is released by cleanup() at the end.
    MTConfigHelper::createMTConfigData();
    MTConfigHelper::s_eventHandler = &events;
    EXPECT_FALSE(MTConfigHelper::parseMTConfigData(k7("2.0.0"), nullptr, true, options));
    EXPECT_FALSE(MTConfigHelper::getMTConfigData()->m_valid);
    // This load succeeds, yet without the notice it neither sets m_valid nor posts an event.
    // Callers must not take the return value for validity.
    ASSERT_TRUE(MTConfigHelper::parseMTConfigData(k7("1.2.3"), nullptr, false, options));
    EXPECT_FALSE(MTConfigHelper::getMTConfigData()->m_valid) << "no notice, no validity";
    ASSERT_TRUE(MTConfigHelper::parseMTConfigData(k7("1.2.3"), nullptr, true, options));
    EXPECT_TRUE(MTConfigHelper::getMTConfigData()->m_valid);
    MTConfigData own;
    EXPECT_FALSE(MTConfigHelper::parseMTConfigData(k7("3.0.0"), &own, true, options));
    // Four loads lead to two events. 2.0.0 into the shared instance gives one not-found, 1.2.3
    // without notice gives none, 1.2.3 with notice gives one parsed, and 3.0.0 into own gives none
    // although its file is missing too. The loop has to run for the handlers to be called.
    runEventLoopUntil([&] { return events.parsed == 1 && events.notFound == 1; }, 2000);
    EXPECT_EQ(events.parsed, 1);
    EXPECT_EQ(events.notFound, 1) << "only process-wide loads post";
    EXPECT_FALSE(MTConfigHelper::getAvailableSymbolNames().IsEmpty());
    // The static pointer refers to a local object, so it must be reset before events goes out of
    // scope, or a later load would post to a destroyed handler.
    MTConfigHelper::s_eventHandler = nullptr;
    MTConfigHelper::cleanup();
}

// A good load comes first on purpose: the object is full when the broken 1.3.0 file is read, so
// the empty tables at the end show that the failed load cleared them.
TEST_F(LoaderFixture, BrokenNestingLeavesAnInvalidEmptyDescription)
{
    MTConfigData data;
    ASSERT_TRUE(MTConfigHelper::parseMTConfigData(k7("1.2.3"), &data, true, options));
    // Set by hand, so that the false below can only come from the failing load.
    data.m_valid = true;
    EXPECT_FALSE(MTConfigHelper::parseMTConfigData(k7("1.3.0"), &data, true, options));
    EXPECT_FALSE(data.m_valid);
    // Index 0 means that the nesting error is the first problem listed, and that the problems of
    // the earlier load are gone.
    EXPECT_EQ(data.m_problems.Index("IF statement missing! in line :4"), 0);
    EXPECT_TRUE(data.getSymbolTable().empty()) << "nothing half-filled stays";
    EXPECT_TRUE(data.m_tableEditors.empty());
}

TEST_F(LoaderFixture, AQuoteOrBracketThatNeverClosesRefusesTheWholeDescription)
{
    // The intact file is read once from the test data by its full path, so pointing DH_CONFIG
    // elsewhere inside the loop does not affect it.
    wxTextFile source(testData("config/quorDesk-k7-1.2.3.ini"));
    ASSERT_TRUE(source.Open());
    // The line to break, what it becomes, and the problem the user is shown (lines counted from 1).
    struct Case
    {
        const char* startsWith;
        const char* brokenAs;
        const char* opener;
    };
    // The first two cases drop the closing bracket of a section header, the third the closing
    // quote of a value. Each opener text is the middle part of the expected message.
    const Case cases[] = {
        {"[TableEditor]", "[TableEditor", "[ without its closing ]"},
        {"[Constants]", "[Constants", "[ without its closing ]"},
        {"signature", "signature = \"QK7 1.2.3", "\" without its closing \""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.brokenAs);
        TempDir dir;
        ScopedFolder cut(DH_CONFIG, dir.path());
        // The config folder is now the temporary one, so the include has to be there as well;
        // otherwise a missing include could blur the reason for the refusal.
        wxCopyFile(testData("config/k7-include.ini"), dir.file("k7-include.ini"));
        std::string text;
        size_t broken = 0;
        for (size_t i = 0; i < source.GetLineCount(); ++i)
        {
            // Only the first matching line is replaced. broken doubles as the found flag and the
            // line number counted from 1: a hit at index 4 stores 5, and 0 means not found yet.
            const bool here = !broken && wxString(source[i]).Trim(false).StartsWith(c.startsWith);
            if (here)
                broken = i + 1;
            text += (here ? wxString(c.brokenAs) : source[i]).utf8_string() + "\n";
        }
        // Without a hit the copy would be intact and the test would prove nothing, so changed test
        // data stops it here.
        ASSERT_GT(broken, 0u);
        dir.write("quorDesk-k7-1.2.3.ini", text);
        MTConfigData data;
        data.m_valid = true;
        EXPECT_FALSE(MTConfigHelper::parseMTConfigData(k7("1.2.3"), &data, true, options));
        EXPECT_FALSE(data.m_valid);
        const wxString expected =
            wxString::Format("Syntax error: %s in quorDesk-k7-1.2.3.ini, line %d", c.opener, int(broken));
        EXPECT_NE(data.m_problems.Index(expected), wxNOT_FOUND)
            << expected << " / " << (data.m_problems.IsEmpty() ? wxString() : data.m_problems.Last());
        EXPECT_TRUE(data.getSymbolTable().empty()) << "nothing of it is decoded with";
        EXPECT_TRUE(data.m_tableEditors.empty());
    }
}

// A description with several broken lines is refused naming each of them, in the order of the file, so
// one go mends them all; the lines after the first break add no faults that are none, and the notes of
// flags an #if names and the load does not pass are no errors in the box.
TEST_F(LoaderFixture, ARefusedDescriptionNamesEveryBrokenLineAndNoNotes)
{
    wxTextFile source(testData("config/quorDesk-k7-1.2.3.ini"));
    ASSERT_TRUE(source.Open());
    TempDir dir;
    ScopedFolder folder(DH_CONFIG, dir.path());
    wxCopyFile(testData("config/k7-include.ini"), dir.file("k7-include.ini"));
    // The keys are compared with whole lines, so a header with a trailing space or comment would
    // not match.
    const std::map<wxString, wxString> breaks = {
        {"[Constants]", "[Constants"}, {"[TableEditor]", "[TableEditor"}, {"[Menu]", "[Menu"}};
    // A block of a flag the load does not pass, ahead of the first break.
    std::string text = "#if NOSUCHFLAG\n#endif\n";
    wxArrayString expected;
    for (size_t i = 0; i < source.GetLineCount(); ++i)
    {
        auto found = breaks.find(source[i]);
        if (found != breaks.end())
            expected.Add(wxString::Format(
                "Syntax error: [ without its closing ] in quorDesk-k7-1.2.3.ini, line %d", int(i) + 3));
        text += (found != breaks.end() ? found->second : source[i]).utf8_string() + "\n";
    }
    // Guards the test data: three lines must have been broken, or the comparison below would ask
    // for too little.
    ASSERT_EQ(expected.GetCount(), breaks.size());
    dir.write("quorDesk-k7-1.2.3.ini", text);
    MTConfigData data;
    EXPECT_FALSE(MTConfigHelper::parseMTConfigData(k7("1.2.3"), &data, true, options));
    EXPECT_FALSE(data.m_valid);
    EXPECT_TRUE(data.getSymbolTable().empty());

    wxArrayString errors, notes;
    // Notes about conditions share m_problems with real errors, and isConditionNote is what tells
    // them apart.
    for (const wxString& problem : data.m_problems)
        (K7iniParser::isConditionNote(problem) ? notes : errors).Add(problem);
    // Comparing two wxArrayString objects takes order and count into account, so an extra error, a
    // repeated one or a swapped pair fails as well.
    EXPECT_EQ(errors, expected) << "every broken line, and nothing else";
    EXPECT_FALSE(notes.IsEmpty()) << "the #if NOSUCHFLAG is noted";

    const wxString box = MTConfigHelper::failedIniText("quorDesk-k7-1.2.3.ini", data.m_problems);
    // Each search starts behind the previous hit, so an error that stands earlier in the box than
    // its predecessor is not found. That checks the order, not just the presence.
    size_t at = 0;
    for (const wxString& error : expected)
    {
        const size_t next = box.find(error, at);
        ASSERT_NE(next, wxString::npos) << error << " not after the one before in:\n" << box;
        at = next + error.length();
    }
    EXPECT_FALSE(box.Contains("does not match condition")) << box;
    EXPECT_TRUE(box.EndsWith("nothing is written or burnt to the ECU from it.")) << box;
}

// Cuts the description at each line, keeping the whole lines before it and half of the next one. A
// shortened file must still load, unless the half line ends inside a quote, bracket or brace.
TEST_F(LoaderFixture, EveryCutOfTheDescriptionLoadsUnlessItLeavesAQuoteOrBracketOpen)
{
    wxTextFile source(testData("config/quorDesk-k7-1.2.3.ini"));
    ASSERT_TRUE(source.Open());
    TempDir dir;
    ScopedFolder cut(DH_CONFIG, dir.path());
    wxCopyFile(testData("config/k7-include.ini"), dir.file("k7-include.ini"));
    MTConfigData data;
    size_t ifLine = 0, endifLine = 0;
    for (size_t i = 0; i < source.GetLineCount(); ++i)
    {
        // Both loops of this test use indexes from 0. If a directive occurs more than once, the
        // last occurrence is kept.
        if (source[i] == "#if CELSIUS")
            ifLine = i;
        if (source[i] == "#endif")
            endifLine = i;
    }
    ASSERT_LT(ifLine, endifLine);
    // The bound is inclusive: the last round has no half line and writes the complete file.
    for (size_t lines = 0; lines <= source.GetLineCount(); ++lines)
    {
        std::string text;
        for (size_t i = 0; i < lines; ++i)
            text += source[i].utf8_string() + "\n";
        // A cut may also land inside a line.
        if (lines < source.GetLineCount())
            text += source[lines].Left(source[lines].length() / 2).utf8_string();
        // The same file and the same data object serve all rounds, so a load also has to replace
        // what the previous round left.
        dir.write("quorDesk-k7-1.2.3.ini", text);
        const bool loaded = MTConfigHelper::parseMTConfigData(k7("1.2.3"), &data, true, options);
        // A cut inside a quoted text or a bracket leaves it open: that line cannot be read as meant.
        const wxString last =
            lines < source.GetLineCount() ? source[lines].Left(source[lines].length() / 2) : wxString();
        // Rebuilds what the parser sees of the half line: a line starting with # counts as a
        // directive or comment and is ignored, and text from the first semicolon on is dropped.
        // BeforeFirst returns the whole line when there is no semicolon.
        const wxString live = wxString(last).Trim(false).StartsWith("#") ? wxString() : last.BeforeFirst(';');
        // An odd number of quotes, or more opening than closing signs, means open. [Constants] has
        // 11 characters, so its half is "[Cons", with one [ and no ], and the load must be
        // refused.
        const bool open =
            live.Freq('"') % 2 == 1 || live.Freq('[') > live.Freq(']') || live.Freq('{') > live.Freq('}');
        if (open)
        {
            EXPECT_FALSE(loaded) << lines;
            // The emptiness test has to come first, as Last() needs an element. The broken line
            // follows the given number of whole lines, so counted from 1 it is lines + 1.
            EXPECT_TRUE(!data.m_problems.IsEmpty() &&
                        data.m_problems.Last().EndsWith(wxString::Format(", line %d", int(lines) + 1)))
                << lines;
            continue;
        }
        EXPECT_TRUE(loaded) << lines;
        // The version symbol must exist even when almost nothing of the description is left.
        EXPECT_NE(data.getSymbol("fw_build"), nullptr) << lines;
        // With lines equal to ifLine the #if itself is still cut in half, so the range starts one
        // later. With lines equal to endifLine only "#en" is written, so the block is still open;
        // one line further it is closed. The missing #endif is only noted, and the load still
        // succeeds.
        if (lines > ifLine && lines <= endifLine)
        {
            EXPECT_NE(data.m_problems.Index("Missing #endif at end of file!"), wxNOT_FOUND) << lines;
        }
    }
}

TEST_F(LoaderFixture, CheckLogsAndRemovesBrokenReferences)
{
    MTConfigData data;
    ASSERT_TRUE(MTConfigHelper::parseMTConfigData(k7("1.2.3"), &data, true, options));
    // The checker works on the loaded object itself and removes entries from it, so it has to run
    // after the load. The loader keeps brokenTable; only check() takes it out, from the editors
    // and from the gauge descriptions alike.
    MTConfigChecker checker(&data);
    checker.check();
    EXPECT_EQ(data.m_tableEditors.count("brokenTable"), 0u);
    EXPECT_EQ(data.m_userConfigGaugeDescs.count("brokenTable"), 0u);
    EXPECT_EQ(data.m_tableEditors.count("veTable"), 1u);
    const UserMenu& fuel = (*data.m_userMenus)[0];
    EXPECT_EQ(fuel.m_items.size(), 3u);
    wxTextFile log(checker.getLogFileName());
    ASSERT_TRUE(log.Open()) << checker.getLogFileName();
    // The lines are joined again with line feeds because the expected entries span two lines, a
    // heading and an indented message.
    wxString all;
    for (size_t i = 0; i < log.GetLineCount(); ++i)
        all += log[i] + "\n";
    EXPECT_TRUE(all.Contains("TableEditor - brokenTable\n\terror - xSTSymbol: nosuch not found!")) << all;
    EXPECT_TRUE(all.Contains("Check UserMenu - &Fuel\n\tMissing\tDialog not found! - missingDialog")) << all;
    EXPECT_TRUE(all.Contains("warning - yRTSymbol: map") == false);
}

// Feeds every cut of four source files to three readers, whichever kind of file it is. Nothing is
// compared: the test passes if the readers return without crashing or hanging on unfinished or
// foreign text.
TEST(SourceReaders, EveryCutOfTheSourcesReads)
{
    TempDir dir;
    for (const char* name : {"projects/firmware_1.2.3/global.h", "teszt/1.2.3/status.h",
                             "teszt/1.2.3/quor.map", "teszt/1.2.3/my_make"})
    {
        wxTextFile source(testData(name));
        ASSERT_TRUE(source.Open()) << name;
        for (size_t lines = 0; lines <= source.GetLineCount(); ++lines)
        {
            std::string text;
            for (size_t i = 0; i < lines; ++i)
                text += source[i].utf8_string() + "\n";
            if (lines < source.GetLineCount())
                text += source[lines].Left(source[lines].length() / 2).utf8_string();
            const wxString path = dir.write("cut", text);
            SymbolTable table;
            ParseHeader(table).parse(path, true);
            // The symbols in the table are freed here by hand, once per cut; otherwise each round
            // would leak them.
            for (auto& e : table)
                delete e.second;
            HeaderParser headers(path);
            headers.parse(path, true);
            InsertionOrderHash<wxString, int> addresses;
            wxArrayString wanted;
            wanted.Add("status");
            SramMapParser(addresses, wanted).parse(path, true);
        }
    }
}

TEST(MTConfigHelper, FilesAreFoundExactlyThenWithoutRegardToCase)
{
    TempDir config, projects;
    ScopedFolder configPath(DH_CONFIG, config.path());
    ScopedFolder projectsPath(DH_PROJECTS, projects.path());
    ScopedFolder descPath(DH_FW_DESC, projects.path());
    // The content does not matter here, because findIniFile is judged only by the path it returns.
    wxCopyFile(testData("config/k7-include.ini"), config.file("QUORDESK-K7-1.4.2.ini"));
    EXPECT_EQ(MTConfigHelper::findIniFile(k7("1.4.2")), config.file("QUORDESK-K7-1.4.2.ini"));
    // The patch number may fall back to a lower one, 9 to 2, but the minor number has to match:
    // 1.5.2 finds nothing and gives an empty string.
    EXPECT_EQ(MTConfigHelper::findIniFile(k7("1.4.9")), config.file("QUORDESK-K7-1.4.2.ini"));
    EXPECT_EQ(MTConfigHelper::findIniFile(k7("1.5.2")), "");
    // This needs a file system that keeps names differing only in case apart, so that both copies
    // exist side by side.
    wxCopyFile(testData("config/k7-include.ini"), config.file("quorDesk-k7-1.4.2.ini"));
    EXPECT_EQ(MTConfigHelper::findIniFile(k7("1.4.2")), config.file("quorDesk-k7-1.4.2.ini"))
        << "the exact name first";

    wxMkdir(projects.file("FIRMWARE_1.4.2"));
    wxCopyFile(testData("projects/firmware_1.2.3/global.h"), projects.file("FIRMWARE_1.4.2/Global.H"));
    MTConfigData data;
    // The header can be read on its own, without a description loaded before. Both the folder and
    // the file name differ in case from the usual spelling.
    EXPECT_TRUE(MTConfigHelper::parseFirmwareHeader(k7("1.4.2"), &data));
    EXPECT_NE(data.getCfgSymbol("reqFuel"), nullptr);
    data.clear();
}
