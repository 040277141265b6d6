/*
 * Exercises the channel checks of ChannelCollision and the messages ConfigValidatorMgr builds from
 * them. A test builds a ChannelEcu, usually writes an SQLite output database into its folder, sets
 * byte symbols and compares the returned lists with pipe-separated strings. A stored byte is a
 * code once bit 7 is dropped: the high nibble is the channel and the low nibble the type, so 0xA3
 * becomes 0x23, channel 2 of type 3. Collision entries hold two display names and then two
 * symbols, invalid entries one of each.
 */
#include "firmware/config/rules/ChannelCollision.h"
#include "firmware/config/rules/ConfigCriteria.h"
#include "firmware/config/rules/ConfigValidatorMgr.h"
#include "firmware/config/rules/OutputChannelSQL.h"
#include "firmware/config/rules/ValidationLinksIF.h"

#include "common/DirHelper.h"
#include "data/STDataModel.h"
#include "parsers/MTConfigData.h"
#include "tests/support/TempDir.h"

#include <wx/wxsqlite3.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// One row of the symbols table. The strings are borrowed pointers, so whoever fills the struct
// must keep the text alive until database() has run.
struct Output
{
    const char* name;
    const char* fullname;
    // Sort position in the results: A with order 1 is reported before B with order 2 even if B was
    // inserted first. -1 makes the output inactive, while 0 still counts as active.
    int order;
};

// One row of ignitionmap, which turns the value of an ignition symbol into a code: type 1 with
// channel 5 gives 0x51.
struct IgnitionRow
{
    // Matched against the value of a symbol such as h20; together with dual it selects the row.
    int h2x;
    int dual;
    int type;
    int channel;
};

// An output database in a configuration folder of its own, a description with byte symbols and their
// configuration image.
class ChannelEcu
{
public:
    ChannelEcu() : model(description.getSymbolTable(), nullptr)
    {
        // A connection still open on another folder would go on answering from that database, so
        // it is closed before the path changes.
        OutputChannelSQL::closeDB();
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
    }
    // The body runs before the members are destroyed, so the database is closed while m_dir still
    // exists.
    ~ChannelEcu() { OutputChannelSQL::closeDB(); }

    // Writes the file through a connection of its own and closes it before a check reads it. The
    // CREATE TABLE statements have no IF NOT EXISTS, so a second call on the same ecu fails. By
    // default types 0 to 6 are valid and the ignition map is empty.
    void database(const std::vector<Output>& outputs, const std::vector<int>& types = {0, 1, 2, 3, 4, 5, 6},
                  const std::vector<IgnitionRow>& ignition = {})
    {
        wxSQLite3Database db;
        db.Open(m_dir.file(OutputChannelSQL::s_dbFilename));
        db.ExecuteUpdate("CREATE TABLE symbols (name TEXT, fullname TEXT, dualsymbol TEXT, s_order INTEGER)");
        db.ExecuteUpdate("CREATE TABLE output_channels (type_id INTEGER)");
        db.ExecuteUpdate(
            "CREATE TABLE ignitionmap (h2x INTEGER, dual INTEGER, type_id INTEGER, channel_id INTEGER)");
        for (const Output& output : outputs)
        {
            wxSQLite3Statement insert = db.PrepareStatement("INSERT INTO symbols VALUES (?, ?, '', ?)");
            insert.Bind(1, wxString(output.name));
            insert.Bind(2, wxString(output.fullname));
            // Bind positions count question marks, not columns: dualsymbol is a literal, so the
            // fourth column is parameter 3.
            insert.Bind(3, output.order);
            insert.ExecuteUpdate();
        }
        for (int type : types)
            db.ExecuteUpdate(wxString::Format("INSERT INTO output_channels VALUES (%d)", type));
        for (const IgnitionRow& row : ignition)
            db.ExecuteUpdate(wxString::Format("INSERT INTO ignitionmap VALUES (%d, %d, %d, %d)", row.h2x,
                                              row.dual, row.type, row.channel));
        db.Close();
    }

    // A one-byte symbol holding `value`.
    void set(const wxString& name, int value)
    {
        // An existing symbol is reused, so setting a name twice overwrites its byte. A new one
        // takes the next offset, which keeps the symbols made here from overlapping.
        Symbol* symbol = description.getSymbol(name);
        if (!symbol)
        {
            symbol = description.addSymbol(Symbol::createScalar(name, 1, m_nextOffset++, -1));
        }
        model.setRawData(static_cast<unsigned char>(value), 1, symbol->getOffset(), 1);
    }

    // `unchecked` receives the names of ignition symbols the check looked for and did not find;
    // null means the caller does not want them.
    wxArrayString collisions(wxArrayString* unchecked = nullptr)
    {
        return ChannelCollision().detectCollisions(&model, &description.getSymbolTable(), unchecked);
    }
    wxArrayString invalid()
    {
        return ChannelCollision().detectInvalidChannels(&model, &description.getSymbolTable());
    }

    // Must stay declared before model, whose initializer uses this symbol table: members are
    // initialised in declaration order.
    MTConfigData description;
    STDataModelSerial model;

private:
    // Constructed before the constructor body calls SetPath and destroyed after m_dir, so it spans
    // the whole time the path points at the temporary folder.
    DirHelper::Scope m_scope;
    TempDir m_dir;
    int m_nextOffset = 0;
};

// Copies the list into a vector so that EXPECT_EQ can compare it with a braced list and print the
// elements on a mismatch.
std::vector<wxString> entries(const wxArrayString& list)
{
    return std::vector<wxString>(list.begin(), list.end());
}

} // namespace

TEST(OutputChannels, NothingToCheckGivesEmptyLists)
{
    ChannelEcu ecu;
    ecu.database({{"A", "Fan", 1}});
    // 0 keeps the camshaft channels out although their bits and names are set. "A" is in the
    // database but has no symbol, so it is skipped too.
    ecu.set("camshaft_out_type", 0);
    ecu.set("vvti_channel_bits", 1);
    ecu.set("vvti_channel_names", 1);
    EXPECT_TRUE(ecu.invalid().empty());
    EXPECT_TRUE(ecu.collisions().empty());
}

TEST(OutputChannels, CodesAreDecodedWithoutTheHighBit)
{
    struct Case
    {
        int a;
        int b;
        std::vector<wxString> collisions;
        std::vector<wxString> invalid;
    };
    // 0x80 becomes 0x00, channel 0 of type 0, which is injector output 0. 0x27 has type 7, which
    // the database does not list, so both outputs are invalid and their equal codes make no
    // collision. Type 15, as in 0x2F, is disabled: neither invalid nor a collision.
    const std::vector<Case> cases = {
        {0xA3, 0x23, {"Fan|Pump|A|B"}, {}},
        {0x80, 0x21, {"Fan|Injector output 0|A|Injector output 0"}, {}},
        {0x21, 0x21, {"Fan|Pump|A|B"}, {}},
        {0x27, 0x27, {}, {"Fan|A", "Pump|B"}},
        {0x2F, 0x2F, {}, {}},
        {0xAF, 0x2F, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.a);
        ChannelEcu ecu;
        // "hidden" is not active (order -1), "C" is not in the description.
        ecu.database({{"B", "Pump", 2}, {"A", "Fan", 1}, {"hidden", "Hidden", -1}, {"C", "Absent", 3}});
        ecu.set("A", c.a);
        ecu.set("B", c.b);
        ecu.set("hidden", 0x80);
        ecu.set("alternateCyl", 0);
        EXPECT_EQ(c.collisions, entries(ecu.collisions()));
        EXPECT_EQ(c.invalid, entries(ecu.invalid()));
    }
}

TEST(OutputChannels, InjectorOutputsUpToTheLastCylinder)
{
    for (int last : {3, 1})
    {
        ChannelEcu ecu;
        ecu.database({{"A", "Fan", 1}});
        // 0x20 is channel 2 of type 0, the code of injector output 2. alternateCyl is the last
        // index, inclusive: 3 brings in outputs 0 to 3, while 1 stops before output 2 and the
        // collision disappears.
        ecu.set("A", 0x20);
        ecu.set("alternateCyl", last);
        const std::vector<wxString> expected =
            last == 3 ? std::vector<wxString>{"Fan|Injector output 2|A|Injector output 2"}
                      : std::vector<wxString>{};
        EXPECT_EQ(expected, entries(ecu.collisions())) << last;
    }
}

TEST(OutputChannels, IgnitionOutputsThroughTheIgnitionMap)
{
    struct Case
    {
        bool dual;
        std::vector<wxString> expected;
    };
    for (const Case& c :
         {Case{true,
               {"Fan|Ignition output 0|A|Ignition output 0", "Pump|Ignition output 0|B|Ignition output 0"}},
          Case{false, {"Pump|Ignition output 0|B|Ignition output 0"}}})
    {
        SCOPED_TRACE(c.dual);
        ChannelEcu ecu;
        // Value 7 maps to 0x51 in both modes, but a dual output also takes the channel below,
        // 0x41, so Fan collides in dual mode only. Horn's 0x22 is the code for value 9, which no
        // ignition output holds.
        ecu.database({{"A", "Fan", 1}, {"B", "Pump", 2}, {"C", "Horn", 3}}, {0, 1, 2, 3, 4, 5, 6},
                     {{7, 1, 1, 5}, {7, 0, 1, 5}, {9, 1, 2, 2}});
        ecu.set("A", 0x41);
        ecu.set("B", 0x51);
        ecu.set("C", 0x22);
        // The last ignition index, so outputs 0 and 1 are looked up: h2d0 and h2d1 in dual mode,
        // h20 and h21 otherwise.
        ecu.set("ignchmax", 1);
        ecu.set("ign_out_dual", c.dual ? 1 : 0);
        ecu.set(c.dual ? "h2d0" : "h20", 7);
        // Output 1's value has no row in the map: it has no code.
        ecu.set(c.dual ? "h2d1" : "h21", 8);
        wxArrayString unchecked;
        EXPECT_EQ(c.expected, entries(ecu.collisions(&unchecked)));
        // A value without a row is not an absent symbol, so it is not listed here.
        EXPECT_TRUE(unchecked.empty());
    }
}

TEST(OutputChannels, AbsentIgnitionSymbolsAreSkippedAndNamed)
{
    ChannelEcu ecu;
    ecu.database({{"A", "Fan", 1}, {"B", "Pump", 2}}, {0, 1, 2, 3}, {{7, 0, 1, 5}});
    ecu.set("A", 0x51);
    ecu.set("B", 0x51);
    wxArrayString unchecked;
    // Without ignchmax the ignition outputs are left out and just that name is reported; the coded
    // outputs are still compared with each other.
    EXPECT_EQ((std::vector<wxString>{"Fan|Pump|A|B"}), entries(ecu.collisions(&unchecked)));
    EXPECT_EQ((std::vector<wxString>{"ignchmax"}), entries(unchecked));

    ecu.set("ignchmax", 2);
    // With 2 as the last index h20, h21 and h22 are wanted and h21 alone exists; its 7 maps to
    // 0x51. While ign_out_dual is absent, the row with dual 0 applies.
    ecu.set("h21", 7);
    unchecked.clear();
    EXPECT_EQ((std::vector<wxString>{"Fan|Pump|A|B", "Fan|Ignition output 1|A|Ignition output 1",
                                     "Pump|Ignition output 1|B|Ignition output 1"}),
              entries(ecu.collisions(&unchecked)));
    EXPECT_EQ((std::vector<wxString>{"ign_out_dual", "h20", "h22"}), entries(unchecked));
    EXPECT_EQ(nullptr, ecu.description.getSymbol("h20")) << "looking a symbol up never adds it";
}

TEST(OutputChannels, DualCamshaftChannels)
{
    struct Case
    {
        int intakeBits;
        int exhaustBits;
        int a;
        std::vector<wxString> expected;
    };
    // The bits give the channel and the names symbol the type, here 2; the dual output takes the
    // next channel up. Intake 2 therefore occupies 0x32. Exhaust 1 and 9 both occupy 0x22, while
    // 16 and 24 occupy nothing. When A, intake and exhaust all land on 0x22, each of the three
    // pairs is reported.
    const std::vector<Case> cases = {
        // Intake channel 7 has no second channel; channel 15 is a disabled code that never collides.
        {7, 24, 0x72, {}},
        {15, 24, 0x7F, {}},
        {2, 24, 0x32, {"Fan|Camshaft Intake channel (dual)|A|vvti_channel_dual"}},
        // Exhaust 9 is channel 1, its second channel 2.
        {8, 9, 0x22, {"Fan|Camshaft Exhaust channel (dual)|A|camshaft_ex_channel_dual"}},
        {8, 15, 0x72, {}},
        {8, 16, 0x12, {}},
        {1,
         1,
         0x22,
         {"Fan|Camshaft Intake channel (dual)|A|vvti_channel_dual",
          "Fan|Camshaft Exhaust channel (dual)|A|camshaft_ex_channel_dual",
          "Camshaft Intake channel (dual)|Camshaft Exhaust channel "
          "(dual)|vvti_channel_dual|camshaft_ex_channel_dual"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.intakeBits << "/" << c.exhaustBits);
        ChannelEcu ecu;
        ecu.database({{"A", "Fan", 1}});
        ecu.set("A", c.a);
        ecu.set("camshaft_out_type", 1);
        ecu.set("vvti_channel_bits", c.intakeBits);
        ecu.set("vvti_channel_names", 2);
        ecu.set("camshaft_ex_channel_bits", c.exhaustBits);
        ecu.set("camshaft_ex_channel_names", 2);
        EXPECT_EQ(c.expected, entries(ecu.collisions()));
    }
}

TEST(OutputChannels, IdleValveStepsAgainstCodedOutputs)
{
    ChannelEcu ecu;
    ecu.database({{"A", "Idle valve", 1}, {"B", "Pump", 2}});
    ecu.set("A", 0x46);
    ecu.set("B", 0x56);
    ecu.set("iac_type", 3);
    ecu.set("iac_step_seq_2", 1);
    ecu.set("iac_step_seq_4", 1);
    ecu.set("iac_step_seq_3", 2);
    // Step value 1 matches 0x46 and 2 matches 0x56. Steps with the same value form one party and
    // do not collide with each other: their names are joined, each followed by a space, and the
    // first one alone fills the symbol field.
    EXPECT_EQ((std::vector<wxString>{"Idle valve|iac_step_seq_2 iac_step_seq_4 |A|iac_step_seq_2",
                                     "Pump|iac_step_seq_3 |B|iac_step_seq_3"}),
              entries(ecu.collisions()));
    ecu.set("iac_type", 2);
    EXPECT_TRUE(ecu.collisions().empty());
}

TEST(OutputChannels, CollisionsAreFoundAmongAnyNumberOfOutputs)
{
    ChannelEcu ecu;
    std::vector<Output> outputs;
    std::vector<std::string> names;
    for (int i = 0; i < 34; ++i)
        names.push_back("out" + std::to_string(i));
    // A separate loop, because Output keeps c_str() pointers: growing `names` after taking them
    // could move the strings and leave the pointers dangling.
    for (int i = 0; i < 34; ++i)
        outputs.push_back({names[size_t(i)].c_str(), names[size_t(i)].c_str(), i});
    ecu.database(outputs);
    // Distinct codes of types 1 to 6, except out0 on injector 5 and out33 on out32's code.
    for (int i = 0; i < 34; ++i)
        ecu.set(names[size_t(i)], (i / 6) * 16 + (i % 6) + 1);
    // Replaces 0x01 from the loop with channel 5 of type 0, which is injector output 5.
    ecu.set("out0", 0x50);
    // 32 / 6 is 5 and 32 % 6 is 2, so this is 0x53, the code of out32; the loop had given out33
    // 0x54.
    ecu.set("out33", (32 / 6) * 16 + (32 % 6) + 1);
    ecu.set("alternateCyl", 5);
    EXPECT_EQ(
        (std::vector<wxString>{"out0|Injector output 5|out0|Injector output 5", "out32|out33|out32|out33"}),
        entries(ecu.collisions()));
}

TEST(OutputChannels, TheHallScopeOutputReadsItsFlagSymbol)
{
    ChannelEcu ecu;
    ecu.database({{"audi_hall_scope", "Hall scope", 1}, {"B", "Pump", 2}}, {1, 2});
    ecu.set("audi_hall_scope", 0x21);
    ecu.set("B", 0x21);
    // Both bytes are 0x21, yet nothing collides: the byte of audi_hall_scope itself is not used as
    // its code, and without isAudiHallScopeActive the output is in neither check.
    EXPECT_TRUE(ecu.collisions().empty());
    EXPECT_TRUE(ecu.invalid().empty());
    ecu.set("isAudiHallScopeActive", 0xA1);
    EXPECT_EQ((std::vector<wxString>{"Hall scope|Pump|audi_hall_scope|B"}), entries(ecu.collisions()));
    // Type 3 is not among the listed types 1 and 2. The entry still names audi_hall_scope, not the
    // symbol the code came from.
    ecu.set("isAudiHallScopeActive", 0x23);
    EXPECT_EQ((std::vector<wxString>{"Hall scope|audi_hall_scope"}), entries(ecu.invalid()));
}

TEST(OutputChannels, WithoutTheDatabaseOnlyTheCamshaftChannelsTakePart)
{
    ChannelEcu ecu;
    ecu.set("A", 0x27);
    ecu.set("camshaft_out_type", 1);
    ecu.set("vvti_channel_bits", 2);
    ecu.set("vvti_channel_names", 2);
    // Exhaust 10 stands for channel 2, the same as intake 2, so both second channels are 0x32.
    ecu.set("camshaft_ex_channel_bits", 10);
    ecu.set("camshaft_ex_channel_names", 2);
    EXPECT_TRUE(ecu.invalid().empty());
    EXPECT_EQ((std::vector<wxString>{"Camshaft Intake channel (dual)|Camshaft Exhaust channel "
                                     "(dual)|vvti_channel_dual|camshaft_ex_channel_dual"}),
              entries(ecu.collisions()));
}

namespace {

class RecordingViewer : public QuorMessageViewerBase
{
public:
    void show(const QuorMessage& message) override { shown.push_back(message); }
    std::vector<QuorMessage> shown;
};

// Stands in as the link provider for as long as it lives. install() hands back the provider it
// replaces and the destructor reinstates it, so instances must be destroyed in reverse order of
// creation.
class CollisionLinks : public ValidationLinksIF
{
public:
    CollisionLinks() : m_previous(install(this)) {}
    ~CollisionLinks() override { install(m_previous); }
    wxString getHtmlFromVariableArray(MTConfigData&, const wxArrayString&) override { return wxString(); }
    wxString getHtmlFromExpression(MTConfigData&, const wxString&) override { return wxString(); }
    wxString getLink(const wxString&, const wxString&, const wxString&) override { return wxString(); }
    wxString createCollisionHtmlMessage(const wxArrayString& list) override
    {
        // Escape character 0 turns off the escaping of wxJoin, so entries appear exactly as passed
        // in.
        return "{collisions " + wxJoin(list, ';', 0) + "}";
    }

private:
    ValidationLinksIF* m_previous;
};

} // namespace

TEST(OutputChannels, TheEngineCountsEachCheckAsOneError)
{
    CollisionLinks links;
    ChannelEcu ecu;
    // With types 1 and 2 listed, 0x27, 0x28 and 0x29 (types 7, 8 and 9) are invalid and 0x21 is
    // valid.
    ecu.database({{"A", "Fan", 1}, {"B", "Pump", 2}, {"C", "Horn <1>", 3}, {"D", "Light", 4}}, {1, 2});
    ecu.set("A", 0x27);
    ecu.set("B", 0x28);
    ecu.set("C", 0x29);
    ecu.set("D", 0x21);
    ecu.set("alternateCyl", 1);
    ConfigCriteriaData rules;
    ConfigValidatorMgr validator(&rules, &ecu.description);
    RecordingViewer viewer;
    validator.registerQuorMessageViewer(&viewer);
    validator.checkInvalidChannels(&ecu.model);
    EXPECT_EQ(3, validator.getInvalidChannelCount());
    EXPECT_EQ(1, validator.m_errorCount);
    ASSERT_EQ(1u, viewer.shown.size());
    EXPECT_EQ(MSG_ERROR, viewer.shown[0].m_type);
    EXPECT_EQ("Invalid channels", viewer.shown[0].m_name);
    EXPECT_EQ("3 channels are not set correctly", viewer.shown[0].m_message);
    // Display names are HTML-escaped, while the link target carries the symbol names, separated by
    // commas.
    EXPECT_EQ(
        "<font size='+2'><b>Following channels are invalid:</b></font><br><br><b>Fan</b><br><b>Pump</b><br>"
        "<b>Horn &lt;1&gt;</b><br>Check <a href='outputChannels' target='A,B,C'>Output channels "
        "dialog</a><br>",
        viewer.shown[0].m_html);

    // Moves B from an invalid code onto the one D holds, which makes exactly one pair.
    ecu.set("B", 0x21);
    validator.checkChannelCollisions(&ecu.model);
    EXPECT_EQ(1, validator.getCollisionCount());
    // The count carries over from the first check: one error for the invalid channels plus one for
    // the collisions. The MSG_INFO message adds none.
    EXPECT_EQ(2, validator.m_errorCount);
    ASSERT_EQ(3u, viewer.shown.size());
    EXPECT_EQ("Channel collisions", viewer.shown[1].m_name);
    EXPECT_EQ(
        "1 pair(s) of outputs share one output: give each its own channel in the Output channels dialog",
        viewer.shown[1].m_message);
    EXPECT_EQ("{collisions Pump|Light|B|D}", viewer.shown[1].m_html);
    // The description lacks "ignchmax": the ignition outputs went unchecked, and the list says so.
    EXPECT_EQ(MSG_INFO, viewer.shown[2].m_type);
    EXPECT_NE(wxNOT_FOUND, viewer.shown[2].m_message.Find("ignchmax"));
    EXPECT_EQ(ConfigValidatorMgr::BS_ERRORS, validator.getButtonState());
}
