// The output channel database over real SQLite files built from SQL text: the answers of every query,
// the rows it must skip, and a missing, damaged, read-only or older file.
#include "firmware/config/rules/OutputChannelSQL.h"
#include "common/DirHelper.h"
#include "dialogs/outputs/OutputLabels.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/ffile.h>
#include <wx/filefn.h>

namespace {

// The tests insert rows with VALUES and no column list, so the column order here is part of their
// meaning: in ignitionmap the row (0, 5, 2, 1) is dual 0, h2x 5, type 2, channel 1. The column
// "current" is quoted because CURRENT is an SQL keyword.
const char* kSchema = R"(
CREATE TABLE symbols (name VARCHAR(50), fullname VARCHAR(100), dualsymbol VARCHAR(50) DEFAULT '', s_order INTEGER);
CREATE TABLE output_types (types_id INTEGER, name TEXT, title TEXT, type TEXT, "current" TEXT, connector_type INTEGER);
CREATE TABLE output_channels (type_id INTEGER, channel_id INTEGER, pin TEXT);
CREATE TABLE injgrouppins (bit INTEGER, pin TEXT);
CREATE TABLE ignitionmap (dual INTEGER, h2x INTEGER, type_id INTEGER, channel_id INTEGER);
)";

// OutputChannelSQL is used through static calls, so its open connection outlives a test. The
// fixture closes it on both sides of each test and points DH_CONFIG at a private directory. The
// file itself does not exist until a test calls build() or writes one.
class OutputDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Closing comes before the path change, so the first query opens the file in this test's
        // directory and not one left open earlier.
        OutputChannelSQL::closeDB();
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
    }
    // Runs before the members are destroyed, so the connection is closed while m_dir still exists.
    void TearDown() override { OutputChannelSQL::closeDB(); }

    wxString dbPath() const { return m_dir.file(OutputChannelSQL::s_dbFilename); }
    /// The standard tables plus the given rows.
    void build(const std::string& rows, const std::string& schema = kSchema)
    {
        // A failed ASSERT returns from build() only; the calling test goes on with whatever file
        // is there. The schema must precede the rows because both are run as one SQL text.
        ASSERT_TRUE(OutputChannelSQL::buildFromSql(dbPath(), wxString::FromUTF8(schema + rows)));
    }

    DirHelper::Scope m_scope;
    TempDir m_dir;
};

// Copies the names out of the pointer-like entries so that a whole list can be compared in order
// with one expectation.
std::vector<wxString> names(const dbsymbolArray& symbols)
{
    std::vector<wxString> out;
    for (const auto& s : symbols)
        out.push_back(s->m_name);
    return out;
}

} // namespace

TEST_F(OutputDb, DisabledCodesNeedNoFile)
{
    // The low four bits are the type and bits 4 to 6 the channel. All three codes have type 15:
    // 0x8F is channel 0 with bit 7 set, 0xFF is channel 7 with bit 7 set. Type 15 means disabled
    // whatever the upper bits hold.
    for (int code : {0x0F, 0x8F, 0xFF})
    {
        auto type = OutputChannelSQL::getOutputType(static_cast<unsigned char>(code));
        ASSERT_TRUE(type);
        // The record keeps the full code it was asked for, with the channel bits and bit 7.
        EXPECT_EQ(type->m_code, code);
        EXPECT_EQ(type->m_name, "Disabled");
        EXPECT_EQ(type->m_current, "?");
        EXPECT_EQ(type->m_pin, "0");
        EXPECT_EQ(type->m_connectorType, 0);
        EXPECT_TRUE(type->m_title.empty());
        EXPECT_TRUE(type->m_type.empty());
    }
    // No file was built, so a closed database here proves that the answers above came without any
    // lookup.
    EXPECT_FALSE(OutputChannelSQL::isOpen());
    EXPECT_FALSE(wxFileExists(dbPath()));
}

TEST_F(OutputDb, MissingFileIsReportedOnceAndAnswersEmptyWithoutCreatingIt)
{
    // The capture starts before the first query, so the count below covers every message about the
    // missing file.
    LogCapture log;
    EXPECT_TRUE(OutputChannelSQL::getSymbols(true).empty());
    EXPECT_FALSE(OutputChannelSQL::getOutputType(0x01));
    EXPECT_TRUE(OutputChannelSQL::getPin(0x01).empty());
    EXPECT_FALSE(OutputChannelSQL::isValidType(0x01));
    EXPECT_TRUE(OutputChannelSQL::getChannels().empty());
    EXPECT_TRUE(OutputChannelSQL::getInjGroupPins().empty());
    EXPECT_TRUE(OutputChannelSQL::getIgnitionOutputs(true).empty());
    // -1 is the "no such mapping" answer, the same as for a database that has no matching row.
    EXPECT_EQ(OutputChannelSQL::getIgnh2x(0, 1, false), -1);
    // Eight queries have failed by now, yet the message appears once.
    EXPECT_EQ(log.count("is missing"), 1);
    // SQLite's default open creates a missing file. An empty one left here would hide the fact
    // that the real file was never installed.
    EXPECT_FALSE(wxFileExists(dbPath()));

    // The file installed later is found without a restart.
    build("INSERT INTO output_channels VALUES (2, 1, '31');");
    // 0x12 is type 2 on channel 1, the row just inserted. The earlier failure must not be
    // remembered as final.
    EXPECT_EQ(OutputChannelSQL::getPin(0x12), "31");
}

TEST_F(OutputDb, DamagedFileAnswersEmptyAndStaysUntouched)
{
    // A real SQLite file starts with a fixed header text, which these bytes lack. SQLite may
    // notice that only at the first read, not at the open, so every query has to cope with the
    // error.
    const std::string garbage(4096, '\x5a');
    m_dir.write(OutputChannelSQL::s_dbFilename, garbage);
    LogCapture log;
    EXPECT_TRUE(OutputChannelSQL::getSymbols(true).empty());
    EXPECT_FALSE(OutputChannelSQL::getOutputType(0x02));
    EXPECT_TRUE(OutputChannelSQL::getPin(0x02).empty());
    EXPECT_TRUE(OutputChannelSQL::getChannels().empty());
    EXPECT_FALSE(OutputChannelSQL::getIgnitionOutputs(false).size());
    // Only a lower limit is checked: the damage must be logged, but the number of lines is not
    // part of the contract.
    EXPECT_GE(log.lines().size(), 1u);
    // Compares all bytes, so an attempt to repair or recreate the file would show.
    EXPECT_EQ(TempDir::read(dbPath()), garbage);
}

TEST_F(OutputDb, ReadOnlyFileIsReadAndNeverAmended)
{
    // An older file: no dualsymbol column. The camshaft outputs still get their dual setting.
    build("INSERT INTO symbols VALUES ('vvti_channel', 'VVTi', 0);"
          "INSERT INTO symbols VALUES ('fan_channel', 'Fan', 1);",
          "CREATE TABLE symbols (name TEXT, fullname TEXT, s_order INTEGER);");
    // The mode is changed after build(), which needs to write. A process running as root can write
    // in spite of 0444, so the byte comparison at the end is the check that holds for any user.
    chmod(dbPath().utf8_str(), 0444);
    const std::string before = TempDir::read(dbPath());
    const dbsymbolArray symbols = OutputChannelSQL::getSymbols(true);
    ASSERT_EQ(symbols.size(), 2u);
    // The table has no dualsymbol column, so this value is supplied in memory for vvti_channel,
    // while fan_channel gets an empty one.
    EXPECT_EQ(symbols[0]->m_dualsymbol, "camshaft_out_type");
    EXPECT_EQ(symbols[1]->m_dualsymbol, "");
    // Forces a second open of the same file, so amending it at open time would be caught too.
    OutputChannelSQL::closeDB();
    EXPECT_EQ(OutputChannelSQL::getSymbols(false).size(), 2u);
    EXPECT_EQ(TempDir::read(dbPath()), before);
}

TEST_F(OutputDb, ShippedSeedBuildsAndAnswers)
{
    wxFFile seed(QUOR_TEST_DATA_DIR "/../../../resources/config/outputchannels.sql");
    wxString sql;
    // The && keeps ReadAll() from being called on a file that did not open.
    ASSERT_TRUE(seed.IsOpened() && seed.ReadAll(&sql));
    ASSERT_TRUE(OutputChannelSQL::buildFromSql(dbPath(), sql));
    const dbsymbolArray symbols = OutputChannelSQL::getSymbols(true);
    ASSERT_FALSE(symbols.empty());
    EXPECT_EQ(symbols[0]->m_name, "vvti_channel");
    EXPECT_EQ(symbols[0]->m_dualsymbol, "camshaft_out_type");
    // Every pin is followed by a bar, the last one included, and the position is the bit number:
    // pin 7 is bit 0 and pin 17 is bit 7.
    EXPECT_EQ(OutputChannelSQL::getInjGroupPins(), "7|19|8|20|9|18|6|17|");
    // Cross-checks two tables: each code listed in output_channels needs a record in output_types,
    // or it could not be given a label. A failure prints the code in decimal, so 0x12 appears as
    // 18.
    for (int code : OutputChannelSQL::getChannels())
        EXPECT_TRUE(OutputChannelSQL::getOutputType(static_cast<unsigned char>(code))) << code;
}

TEST_F(OutputDb, SymbolsAreOrderedAndFiltered)
{
    build("INSERT INTO symbols VALUES ('c', 'C', '', 2);"
          "INSERT INTO symbols VALUES ('a', 'A', 'a_dual', 0);"
          "INSERT INTO symbols VALUES ('hidden', 'H', '', -1);"
          "INSERT INTO symbols VALUES ('deeper', 'D', '', -5);"
          "INSERT INTO symbols VALUES ('nullorder', 'N', NULL, NULL);"
          "INSERT INTO symbols VALUES ('b', NULL, NULL, 1);");
    const dbsymbolArray listed = OutputChannelSQL::getSymbols(true);
    // Rows are inserted out of order and come back sorted by s_order. The orders -1, -5 and NULL
    // keep a symbol out of the list.
    EXPECT_EQ(names(listed), (std::vector<wxString>{"a", "b", "c"}));
    EXPECT_EQ(listed[0]->m_dualsymbol, "a_dual");
    // A NULL text column is answered as an empty string.
    EXPECT_EQ(listed[1]->m_fullname, "");
    // With false the filter is off, so the hidden rows and the one with a NULL order count as
    // well.
    EXPECT_EQ(OutputChannelSQL::getSymbols(false).size(), 6u);
}

TEST_F(OutputDb, OutputTypesAndPins)
{
    // Type 5 has two records on purpose of the lookup below: the later one, "Aux", is the one
    // answered.
    build("INSERT INTO output_types VALUES (5, 'first', 't', 'x', '1A', 36);"
          "INSERT INTO output_types VALUES (5, 'Aux', 'Aux out', 'lowside', '2A', 18);"
          "INSERT INTO output_channels VALUES (5, 1, '13');"
          "INSERT INTO output_channels VALUES (5, 0, '12');");
    // Bit 7 is not part of the channel: 0x95 is type 5 on channel 1.
    EXPECT_EQ(OutputChannelSQL::getPin(0x95), "13");
    EXPECT_EQ(OutputChannelSQL::getPin(0x15), "13");
    // 0x25 is type 5 on channel 2, which has no row; an unknown pin is an empty string, not an
    // error.
    EXPECT_EQ(OutputChannelSQL::getPin(0x25), "");
    auto type = OutputChannelSQL::getOutputType(0x95);
    ASSERT_TRUE(type);
    // Bit 7 is ignored for the pin but kept in the returned code.
    EXPECT_EQ(type->m_code, 0x95);
    EXPECT_EQ(type->m_name, "Aux");
    EXPECT_EQ(type->m_current, "2A");
    EXPECT_EQ(type->m_connectorType, 18);
    EXPECT_EQ(type->m_pin, "13");
    EXPECT_FALSE(OutputChannelSQL::getOutputType(0x06));
    // Type 14 is an AIM output: 0x1E has 14 in its low four bits, while 0x1F has 15, the disabled
    // type.
    EXPECT_TRUE(OutputChannelSQL::isAIMOut(0x1E));
    EXPECT_FALSE(OutputChannelSQL::isAIMOut(0x1F));
}

TEST_F(OutputDb, ValidTypesAndOutOfRangeRows)
{
    struct Case
    {
        const char* rows;
        int code;
        bool valid;
    };
    // The argument is an int, so values outside one byte must be refused before the type bits are
    // taken: 256 would otherwise pass as type 0. Code 0x73 is valid although type 3 has a row for
    // channel 0 only, because just the type is checked.
    const Case cases[] = {
        {"", 256, false},
        {"", -1, false},
        {"", 0x1F, true},
        {"", 0x01, false},
        {"INSERT INTO output_channels VALUES (3, 0, '1');", 0x73, true},
        {"INSERT INTO output_channels VALUES (3, 0, '1');", 0x04, false},
        // Rows naming a type beyond the four bits are skipped, the others still count.
        {"INSERT INTO output_channels VALUES (16, 0, '1'); INSERT INTO output_channels VALUES (2, 0, '1');",
         0x02, true},
        {"INSERT INTO output_channels VALUES (-1, 0, '1'); INSERT INTO output_channels VALUES (2, 0, '1');",
         0x00, false},
    };
    for (const Case& c : cases)
    {
        // The connection has to be closed before the file is removed; an open handle could go on
        // answering from the previous case's data.
        OutputChannelSQL::closeDB();
        wxRemoveFile(dbPath());
        build(c.rows);
        EXPECT_EQ(OutputChannelSQL::isValidType(c.code), c.valid) << c.rows << " code " << c.code;
    }
}

TEST_F(OutputDb, ChannelsSkipBadRows)
{
    build("INSERT INTO output_channels VALUES (2, 3, '33');"
          "INSERT INTO output_channels VALUES (99, 0, 'x');"
          "INSERT INTO output_channels VALUES (0, 7, '17');");
    LogCapture log;
    // A code is channel * 16 + type: type 2 on channel 3 gives 0x32 and type 0 on channel 7 gives
    // 0x70. The row with type 99 does not fit in four bits and is dropped with one log line.
    EXPECT_EQ(OutputChannelSQL::getChannels(), (std::vector<int>{0x32, 0x70}));
    EXPECT_EQ(log.count("type id 99"), 1);
}

TEST_F(OutputDb, InjectorGroupPinsByBit)
{
    struct Case
    {
        const char* rows;
        const char* text;
    };
    // The place in the text is the bit number, not the row order. Bits 0, 1 and 3 give "A|B||D|",
    // where the empty field stands for bit 2. A missing bit 0 gives a leading bar, and no rows
    // give no bars at all.
    const Case cases[] = {
        {"", ""},
        {"INSERT INTO injgrouppins VALUES (0,'A'); INSERT INTO injgrouppins VALUES (1,'B');"
         "INSERT INTO injgrouppins VALUES (3,'D');",
         "A|B||D|"},
        {"INSERT INTO injgrouppins VALUES (3,'D'); INSERT INTO injgrouppins VALUES (0,'A');"
         "INSERT INTO injgrouppins VALUES (2,'C');",
         "A||C|D|"},
        {"INSERT INTO injgrouppins VALUES (1,'B'); INSERT INTO injgrouppins VALUES (2,'C');", "|B|C|"},
    };
    for (const Case& c : cases)
    {
        OutputChannelSQL::closeDB();
        wxRemoveFile(dbPath());
        build(c.rows);
        EXPECT_EQ(OutputChannelSQL::getInjGroupPins(), c.text) << c.rows;
    }
}

TEST_F(OutputDb, IgnitionMaps)
{
    build("INSERT INTO ignitionmap VALUES (1, 4, 6, 3);"
          "INSERT INTO ignitionmap VALUES (0, 4, 6, 3);"
          "INSERT INTO ignitionmap VALUES (0, 5, 2, 1);"
          "INSERT INTO ignitionmap VALUES (0, 5, 7, 2);"
          "INSERT INTO ignitionmap VALUES (0, 9, 6, 3);"
          "INSERT INTO ignitionmap VALUES (1, 6, 6, 0);");
    // A dual output takes its channel and the one below; a dual row on channel 0 has none and is skipped.
    EXPECT_EQ(OutputChannelSQL::getIgnitionOutputs(true), (std::vector<int>{0x36, 0x26}));
    // Single outputs are not merged: 0x36 appears twice because h2x 4 and h2x 9 both use type 6 on
    // channel 3.
    EXPECT_EQ(OutputChannelSQL::getIgnitionOutputs(false), (std::vector<int>{0x36, 0x12, 0x27, 0x36}));

    // The arguments are channel, type and dual. For the single case two rows match, h2x 4 and 9,
    // and the later one is answered.
    EXPECT_EQ(OutputChannelSQL::getIgnh2x(3, 6, true), 4);
    EXPECT_EQ(OutputChannelSQL::getIgnh2x(3, 6, false), 9);
    EXPECT_EQ(OutputChannelSQL::getIgnh2x(5, 6, false), -1);

    // Marker values that show whether a failed lookup writes to its output arguments; it must
    // leave both alone.
    unsigned char type = 0xAA;
    unsigned char channel = 0xBB;
    EXPECT_FALSE(OutputChannelSQL::getIgnitionMapping(true, 5, type, channel));
    EXPECT_EQ(type, 0xAA);
    EXPECT_EQ(channel, 0xBB);
    // Two rows have h2x 5 here and the first is answered, type 2 on channel 1, whereas getIgnh2x()
    // answers the last match.
    EXPECT_TRUE(OutputChannelSQL::getIgnitionMapping(false, 5, type, channel));
    EXPECT_EQ(type, 2);
    EXPECT_EQ(channel, 1);
}

TEST_F(OutputDb, MissingTablesAnswerEmpty)
{
    // A sound SQLite file without the expected tables, so each query fails when it is prepared and
    // not when the file is opened.
    build("", "CREATE TABLE unrelated (x INTEGER);");
    EXPECT_TRUE(OutputChannelSQL::getPin(0x12).empty());
    EXPECT_FALSE(OutputChannelSQL::getOutputType(0x12));
    EXPECT_TRUE(OutputChannelSQL::getSymbols(true).empty());
    EXPECT_TRUE(OutputChannelSQL::getInjGroupPins().empty());
    unsigned char t = 1, c = 2;
    EXPECT_FALSE(OutputChannelSQL::getIgnitionMapping(false, 0, t, c));
    EXPECT_EQ(OutputChannelSQL::getIgnh2x(0, 0, false), -1);
}

TEST_F(OutputDb, ChoiceLabelsFromTheRecords)
{
    build("INSERT INTO output_types VALUES (6, 'Step', 'Stepper', 'bridge', '1', 36);"
          "INSERT INTO output_types VALUES (14, 'AIM', 'Data out', 'logic', '0.01', 18);"
          "INSERT INTO output_types VALUES (0, 'Inj', 'Injector', 'lowside', '4', 36);"
          "INSERT INTO output_types VALUES (2, 'Aux', 'Aux', 'lowside', '2', 18);"
          "INSERT INTO output_channels VALUES (6, 3, '13');"
          "INSERT INTO output_channels VALUES (6, 6, '16');"
          "INSERT INTO output_channels VALUES (14, 9, '5');"
          // The pin lookup takes three channel bits: AIM channel 9 finds the pin of channel 1.
          "INSERT INTO output_channels VALUES (14, 1, '6');"
          "INSERT INTO output_channels VALUES (0, 1, '19');"
          "INSERT INTO output_channels VALUES (2, 2, '4');"
          "INSERT INTO output_channels VALUES (3, 0, '1');");
    // Capturing starts before labels.build(), which is where the missing record of type 3 is
    // logged.
    LogCapture log;
    OutputLabels labels;
    labels.build();
    // For this type the channel is shown as a letter: channel 3 becomes A and channel 6 becomes D.
    EXPECT_EQ(labels.label(0x36), "Stepper A (1A) bridge, EC36 pin 13");
    // For an ordinary output bit 7 means inverted, so both forms share one label.
    EXPECT_EQ(labels.label(0xB6), labels.label(0x36));
    EXPECT_EQ(labels.label(0x66), "Stepper D (1A) bridge, EC36 pin 16");
    EXPECT_EQ(labels.label(0x9E), "Data out 9, channel = 6");
    // AIM outputs have no inverted form: channel 1 does not take over the label of channel 9 (0x9E).
    EXPECT_EQ(labels.label(0x1E), "Data out 1, channel = 6");
    // An injector shows its group in place of the pin, although pin 19 is in the table.
    EXPECT_EQ(labels.label(0x10), "Injector 1 (4A) lowside, InjGroup");
    EXPECT_EQ(labels.label(0x22), "Aux 2 (2A) lowside, EC18 pin 4");
    // Type 3 has channels but no record: left out of the choices, noted in the log.
    EXPECT_EQ(labels.label(0x03), "");
    EXPECT_EQ(log.count("code 03 has no output type"), 1);
    EXPECT_EQ(labels.allChoices.front(), "Disabled");
    EXPECT_EQ(labels.allChoices[labels.allChoices.size() - 2], "INVALID");
    EXPECT_EQ(labels.allChoices.back(), "CONFLICT");
    // Disabled, six outputs, INVALID and CONFLICT make nine. Inverted codes add no choices of
    // their own.
    EXPECT_EQ(labels.allChoices.size(), 9u);
    // The way back from a label gives the code with bit 7 clear. Negative results cannot be codes:
    // -2 is the CONFLICT text, -3 a text that is not known.
    EXPECT_EQ(labels.code("Aux 2 (2A) lowside, EC18 pin 4"), 0x22);
    EXPECT_EQ(labels.code("CONFLICT"), -2);
    EXPECT_EQ(labels.code("nothing"), -3);
}
