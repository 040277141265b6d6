// Gauge sets as text and files: the exported document, reading it back into a group of a real store,
// and what is refused.
#include "tests/groups/GroupsTestSupport.h"
#include "widgets/GaugeType.h"
#include "widgets/groups/GaugeSetHelper.h"

#include <gtest/gtest.h>
#include <wx/regex.h>

using namespace groupstest;

namespace {

// Sends gauge records through their XML form and back: records are exported, the text or file is
// imported into a page of a real store, and the rows are then read from the gauges file by SQL.
// The tests that import build their own fixture, so row ids start at 1 and follow the order of
// insertion. Refused input makes the import return false, while an error of the database comes out
// as an exception. In both cases the number of rows must stay what it was, because an import is
// stored whole or not at all.
GaugeProperties record(int type, const wxString& name, const wxString& descriptor, const wxString& theme,
                       int x, int y, int w, int h)
{
    GaugeProperties r;
    r.m_type = type;
    r.m_symbolName = name;
    r.m_descName = descriptor;
    r.m_themeName = theme;
    r.m_x = x;
    r.m_y = y;
    r.m_width = w;
    r.m_height = h;
    // Neither value may steer an import: in the round trip the rows get ids 1 to 3 and the group
    // of the page they go into.
    r.m_id = 77;
    r.m_groupName = "not exported";
    return r;
}

GaugePropertiesArray threeRecords()
{
    GaugePropertiesArray records;
    records.Add(record(GaugeType::QuorGauge, "rpm", "d1", "", 1, 2, 3, 4));
    // The name holds every character that XML needs escaped inside a quoted attribute, so it
    // survives the round trip only if it is both escaped and read back properly.
    records.Add(record(GaugeType::Digital, "map & <boost> \"kPa\"", "defaultdesc", "", 10, 20, 100, 50));
    // Covers a negative position, an empty descriptor and a type that is stored under another name
    // than the one exported.
    records.Add(record(GaugeType::Table3D, "veTableMap", "", "dark", -5, 0, 300, 200));
    return records;
}

/// A store with the group "imp" shown on a page: the carrier an import goes into.
struct ImportFixture : StoreFixture
{
    ImportFixture()
    {
        makeGroupsFile();
        addGroup("imp");
        // The key is the name that the table gauges in these tests carry; the editor behind it is
        // null.
        config.m_tableEditors["veTableMap"] = nullptr;
        TestStore& s = open();
        QDPreferences::SetValue("/gauges/gauge_groups_float_behav", 1L);
        // A constructor cannot use the ASSERT macros, since they return from the function, so a
        // failed show is reported by an exception. It keeps the tests from running without a page.
        if (s.showGroup("imp", false) != 1)
            throw std::runtime_error("show failed");
        page = maker.lastPage();
    }
    int rows() { return count(gaugesFile, "SELECT COUNT(*) FROM gauges;"); }
    FakeCarrier* page;
};

TEST(GaugeSet, ExportMatchesTheGoldenFileInReverseOrder)
{
    GaugePropertiesArray records = threeRecords();
    wxString text = GaugeSetHelper::ExportGauges(records);
    wxRegEx time("exporting_time=\"([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2})\"", wxRE_EXTENDED);
    ASSERT_TRUE(time.Matches(text)) << text;
    // The time differs on every run. Its format is checked first, then it gives way to a fixed
    // word so that the rest can be compared character by character.
    time.Replace(&text, "exporting_time=\"TIME\"");
    const std::string golden = TempDir::read(QUOR_TEST_DATA_DIR "/gaugeset-golden.xml");
    EXPECT_EQ(std::string(text.utf8_str()), golden);

    GaugePropertiesArray none;
    const wxString empty = GaugeSetHelper::ExportGauges(none);
    EXPECT_TRUE(GaugeSetHelper::CheckXmlContentHeader(empty));
    // The blank after "<Gauge" matters: without it the root element "<GaugeSet" would be found
    // too.
    EXPECT_EQ(empty.Find("<Gauge "), wxNOT_FOUND);
}

TEST(GaugeSet, RoundTripRestoresTheRecords)
{
    ImportFixture f;
    GaugePropertiesArray records = threeRecords();
    const wxString text = GaugeSetHelper::ExportGauges(records);
    ASSERT_TRUE(GaugeSetHelper::ImportGaugesFromStr(text, f.store.get(), f.page));
    ASSERT_EQ(f.rows(), 3);
    // Document order: the last exported record is stored first; table3d comes back as a table.
    const auto first = f.row(1);
    EXPECT_EQ(first.type, "table");
    EXPECT_EQ(first.name, "veTableMap");
    EXPECT_EQ(first.theme, "dark");
    EXPECT_EQ(wxRect(first.x, first.y, first.width, first.height), wxRect(-5, 0, 300, 200));
    const auto second = f.row(2);
    EXPECT_EQ(second.type, "Digital");
    EXPECT_EQ(second.name, "map & <boost> \"kPa\"");
    EXPECT_EQ(second.descriptor, "defaultdesc");
    EXPECT_EQ(f.row(3).type, "QuorGauge");
    EXPECT_EQ(f.count(f.gaugesFile, "SELECT COUNT(*) FROM gauges WHERE group_id=1;"), 3);
    // The import has to reach the open page as well as the file.
    EXPECT_EQ(f.page->records.size(), 3u);

    // An empty set is accepted and stores nothing.
    GaugePropertiesArray none;
    EXPECT_TRUE(
        GaugeSetHelper::ImportGaugesFromStr(GaugeSetHelper::ExportGauges(none), f.store.get(), f.page));
    EXPECT_EQ(f.rows(), 3);
}

TEST(GaugeSet, NumbersAreReadLikeStrtol)
{
    struct Case
    {
        const char* text;
        int value;
    };
    // Leading blanks and a sign are accepted and reading stops at the first character that is no
    // digit, so "12px" gives 12. A text without leading digits is a valid 0, not an error. The
    // smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int before the
    // minus is applied.
    for (const Case& c : {Case{"12px", 12}, Case{" -7", -7}, Case{"+3", 3}, Case{"", 0}, Case{"px12", 0},
                          Case{"2147483647", 2147483647}, Case{"-2147483648", -2147483647 - 1}})
    {
        // Starting from 99 shows that "" and "px12" really write a 0 and do not just leave the
        // value alone.
        int value = 99;
        EXPECT_TRUE(GaugeSetHelper::ReadNumber(c.text, value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // One step beyond either end of a 32-bit int is refused, not clamped as strtol would do; the
    // last text exceeds 64 bits as well.
    for (const char* huge : {"2147483648", "-2147483649", "99999999999999999999999"})
    {
        int value = 0;
        EXPECT_FALSE(GaugeSetHelper::ReadNumber(huge, value)) << huge;
    }

    ImportFixture f;
    // The same rules hold for attributes: x is cut to 12, width has no digits and becomes 0, and
    // the absent height becomes 0 too.
    ASSERT_TRUE(GaugeSetHelper::ImportGaugesFromStr(
        "<GaugeSet><Gauge type='Text' name='a' x='12px' y=' -7' width='abc'/></GaugeSet>", f.store.get(),
        f.page));
    const auto row = f.row(1);
    EXPECT_EQ(wxRect(row.x, row.y, row.width, row.height), wxRect(12, -7, 0, 0));
}

TEST(GaugeSet, BadInputStoresNothing)
{
    ImportFixture f;
    // Apart from the entity this is a well-formed set, so it is the document type that must get it
    // refused, already at the header check.
    const wxString dtd = "<?xml version='1.0'?><!DOCTYPE GaugeSet [<!ENTITY a 'aaaa'>]>"
                         "<GaugeSet><Gauge type='Text' name='&a;'/></GaugeSet>";
    struct Case
    {
        const char* what;
        wxString text;
        bool header;
    };
    const Case cases[] = {
        {"not xml", "this is no gauge set at all, even if it is longer than forty-two characters", false},
        {"empty", "", false},
        {"other root", "<GaugeList><Gauge type='Text' name='a'/></GaugeList>", false},
        {"entities", dtd, false},
        {"unclosed", "<GaugeSet><Gauge type='Text' name='a'>", false},
        {"huge number",
         "<GaugeSet><Gauge type='Text' name='a'/><Gauge type='Text' x='99999999999'/></GaugeSet>", true},
    };
    for (const Case& c : cases)
    {
        // Only the "huge number" case passes the header check. Its first gauge is valid and its
        // second holds a number too large for an int, so the row count below also shows that no
        // part of a refused set stays behind.
        EXPECT_EQ(GaugeSetHelper::CheckXmlContentHeader(c.text), c.header) << c.what;
        EXPECT_FALSE(GaugeSetHelper::ImportGaugesFromStr(c.text, f.store.get(), f.page, "test")) << c.what;
        EXPECT_EQ(f.rows(), 0) << c.what;
    }
    // A carrier that belongs to no group.
    FakeCarrier stray(f.store.get(), true, "stray", wxDefaultPosition, wxSize(100, 100), nullptr);
    EXPECT_FALSE(GaugeSetHelper::ImportGaugesFromStr("<GaugeSet><Gauge type='Text'/></GaugeSet>",
                                                     f.store.get(), &stray));
    EXPECT_EQ(f.rows(), 0);
}

TEST(GaugeSet, OnlyGaugeElementsOfKnownTypesAreStored)
{
    ImportFixture f;
    const wxString text =
        "<GaugeSet><!-- a note --><Note type='Text'/>stray text"
        "<Gauge type='NoSuchType' name='x'/><Gauge name='no type'/>"
        "<Gauge type='Text' name='kept'/><Gauge type='table3dhwa' name='veTableMap'/></GaugeSet>";
    // Skipped elements do not make the import fail. Of the four Gauge elements two are stored, as
    // rows 1 and 2; the Note is passed over although it carries a known type.
    ASSERT_TRUE(GaugeSetHelper::ImportGaugesFromStr(text, f.store.get(), f.page));
    EXPECT_EQ(f.rows(), 2);
    EXPECT_EQ(f.row(1).name, "kept");
    EXPECT_EQ(f.row(2).type, "table");
}

TEST(GaugeSet, FailingStoreRollsTheWholeImportBack)
{
    ImportFixture f;
    // The trigger lets 'good' in and aborts at 'bad', so the import fails when one row has already
    // been inserted and there is something to roll back.
    f.exec(f.gaugesFile, "CREATE TRIGGER refuse BEFORE INSERT ON gauges WHEN NEW.name='bad' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const wxString text =
        "<GaugeSet><Gauge type='Text' name='good'/><Gauge type='Text' name='bad'/></GaugeSet>";
    EXPECT_THROW(GaugeSetHelper::ImportGaugesFromStr(text, f.store.get(), f.page), wxSQLite3Exception);
    EXPECT_EQ(f.rows(), 0);
    // The page must not keep 'good' either, or it would show a gauge that the file does not have.
    EXPECT_TRUE(f.page->records.empty());
    // The connection is usable again: no transaction was left open.
    EXPECT_TRUE(GaugeSetHelper::ImportGaugesFromStr("<GaugeSet><Gauge type='Text' name='good'/></GaugeSet>",
                                                    f.store.get(), f.page));
    EXPECT_EQ(f.rows(), 1);
}

TEST(GaugeSet, FilesAreWrittenAtomicallyAndReadInTheirEncoding)
{
    ImportFixture f;
    GaugePropertiesArray records = threeRecords();
    const wxString file = f.folders.temp().file("set.xml");
    ASSERT_TRUE(GaugeSetHelper::ExportGauges(records, file));
    // A file that cannot be created is reported by the return value, not by an exception.
    EXPECT_FALSE(GaugeSetHelper::ExportGauges(records, f.folders.temp().file("no/such/folder/set.xml")));
    ASSERT_TRUE(GaugeSetHelper::ImportGauges(file, f.store.get(), f.page));
    EXPECT_EQ(f.rows(), 3);

    // UTF-16 with its byte-order mark.
    const wxString text =
        wxString::FromUTF8("<GaugeSet><Gauge type='Text' name='Drehzahl \xC3\xA4'/></GaugeSet>");
    wxMBConvUTF16LE utf16;
    const wxCharBuffer encoded = text.mb_str(utf16);
    std::string bytes("\xFF\xFE", 2);
    // The length is given explicitly because the high byte of every ASCII character is 0 in
    // UTF-16, and a C string would end there. Two bytes per character hold here since none of them
    // needs a surrogate pair.
    bytes.append(encoded.data(), text.length() * 2);
    ASSERT_TRUE(
        GaugeSetHelper::ImportGauges(f.folders.temp().write("set16.xml", bytes), f.store.get(), f.page));
    // Row 4, because the three records of set.xml came first.
    EXPECT_EQ(f.row(4).name, wxString::FromUTF8("Drehzahl \xC3\xA4"));
    // Bytes that are no UTF-8 and carry no mark.
    EXPECT_FALSE(GaugeSetHelper::ImportGauges(
        f.folders.temp().write("bad.xml", "<GaugeSet>\xFF\xFE\xFD</Gau"), f.store.get(), f.page));
    EXPECT_EQ(f.rows(), 4);
    // A four-byte sequence beyond U+10FFFF, which the decoder passes: the name keeps U+FFFD in its place.
    ASSERT_TRUE(GaugeSetHelper::ImportGauges(
        f.folders.temp().write("beyond.xml", "<GaugeSet><Gauge type='Text' name='a\xF4\x93\x8B\x9B"
                                             "b'/></GaugeSet>"),
        f.store.get(), f.page));
    // The literal is split before the b, which is itself a hex digit and would otherwise be read
    // as part of the escape \xBD.
    EXPECT_EQ(f.row(5).name, wxString::FromUTF8("a\xEF\xBF\xBD"
                                                "b"));
}

} // namespace
