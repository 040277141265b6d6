// The ignition output panel's view over a database built from SQL text: taken outputs leave the choices,
// rows show their output, "CONFLICT" or "INVALID", and dual pairs are offered only when both are free.
#include "dialogs/outputs/IgnitionChoices.h"
#include "common/DirHelper.h"
#include "firmware/config/rules/OutputChannelSQL.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class IgnitionView_ : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OutputChannelSQL::closeDB();
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
        ASSERT_TRUE(OutputChannelSQL::buildFromSql(
            m_dir.file(OutputChannelSQL::s_dbFilename),
            "CREATE TABLE output_types (types_id INTEGER, name TEXT, title TEXT, type TEXT, \"current\" TEXT,"
            " connector_type INTEGER);"
            "CREATE TABLE output_channels (type_id INTEGER, channel_id INTEGER, pin TEXT);"
            "CREATE TABLE ignitionmap (dual INTEGER, h2x INTEGER, type_id INTEGER, channel_id INTEGER);"
            "INSERT INTO output_types VALUES (1, 'Ign', 'Ign', 'logic', '0.1', 36);"
            "INSERT INTO output_channels VALUES (1, 0, '25');"
            "INSERT INTO output_channels VALUES (1, 1, '26');"
            "INSERT INTO output_channels VALUES (1, 2, '27');"
            "INSERT INTO output_channels VALUES (1, 3, '28');"
            "INSERT INTO ignitionmap VALUES (0, 0, 1, 0);"
            "INSERT INTO ignitionmap VALUES (0, 1, 1, 1);"
            "INSERT INTO ignitionmap VALUES (0, 2, 1, 2);"
            "INSERT INTO ignitionmap VALUES (0, 3, 1, 3);"
            "INSERT INTO ignitionmap VALUES (0, 4, 5, 0);"
            "INSERT INTO ignitionmap VALUES (1, 0, 1, 1);"
            "INSERT INTO ignitionmap VALUES (1, 1, 1, 3);"));
    }
    void TearDown() override { OutputChannelSQL::closeDB(); }

    IgnitionInput input(std::map<wxString, int> values, wxArrayString valid = wxArrayString())
    {
        IgnitionInput in;
        in.validSymbols = valid;
        in.value = [values](const wxString& name, int& v) {
            auto found = values.find(name);
            if (found == values.end())
                return false;
            v = found->second;
            return true;
        };
        return in;
    }

    DirHelper::Scope m_scope;
    TempDir m_dir;
};

} // namespace

TEST_F(IgnitionView_, SingleModeRows)
{
    wxArrayString valid;
    valid.Add("fan_channel");
    // fan_channel holds 0x91: output 0x11 (bit 7 ignored) is taken.
    const IgnitionView view = buildIgnitionView(input({{"ign_out_dual", 0},
                                                       {"ignchmax", 3},
                                                       {"fan_channel", 0x91},
                                                       {"h20", 0},
                                                       {"h23", 1},
                                                       {"h22", 9},
                                                       {"h21", 4},
                                                       {"h27", 2}},
                                                      valid));
    ASSERT_TRUE(view.hasRows);
    EXPECT_EQ(view.labels.size(), 3u);
    EXPECT_EQ(view.codeToLabel.count(0x11), 0u);
    EXPECT_EQ(view.codeToLabel.at(0x01), "Ign 0 (0.1A) logic, EC36 pin 25");
    // Rows 0 and 5-7 hold indices 0, 3, 2, 1.
    EXPECT_EQ(view.rows[0].shown, "Ign 0 (0.1A) logic, EC36 pin 25");
    EXPECT_EQ(view.rows[5].shown, "CONFLICT");
    EXPECT_TRUE(view.rows[5].conflict);
    EXPECT_EQ(view.rows[6].shown, "INVALID");
    EXPECT_EQ(view.rows[6].codeText, "09");
    // h21 maps to type 5, which names no output of the database.
    EXPECT_EQ(view.rows[7].shown, "INVALID");
    EXPECT_TRUE(view.rows[0].inUse);
    EXPECT_FALSE(view.rows[1].inUse);
    // A row without its symbol is left alone.
    EXPECT_FALSE(view.rows[2].present);
}

TEST_F(IgnitionView_, DualPairsNeedBothOutputsFree)
{
    IgnitionView view = buildIgnitionView(input({{"ign_out_dual", 1}, {"ignchmax", 1}, {"h2d0", 0}}));
    ASSERT_EQ(view.labels.size(), 2u);
    EXPECT_EQ(view.labels[0], "Ign 0+1 (0.1A) logic, EC36  pin 25, 26");
    EXPECT_EQ(view.labelToCode.at(view.labels[0]), 0x11 * 256 + 0x01);
    EXPECT_EQ(view.rows[0].shown, view.labels[0]);

    // The camshaft output on channel 2 of type 1 is not an ignition type kind (2 or 6): nothing taken.
    // An idle solenoid pair of type 2 does not touch the ignition pairs either; a taken 0x21 does.
    wxArrayString valid;
    valid.Add("boost_channel");
    view = buildIgnitionView(input({{"ign_out_dual", 1}, {"ignchmax", 1}, {"boost_channel", 0x21}}, valid));
    ASSERT_EQ(view.labels.size(), 1u);
    EXPECT_EQ(view.labelToCode.at(view.labels[0]), 0x11 * 256 + 0x01);

    // Without ignchmax only the mode is known.
    view = buildIgnitionView(input({{"ign_out_dual", 1}}));
    EXPECT_FALSE(view.hasRows);
    EXPECT_TRUE(view.dual);
}
