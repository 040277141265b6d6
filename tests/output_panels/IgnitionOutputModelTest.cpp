// The ignition output table in a real configuration-data manager: the shift of the rows in use, refused
// whole when a table symbol is missing, and the symbols a dropped file may set.
#include "dialogs/outputs/IgnitionOutputModel.h"
#include "comm/packets/VEZADescriptor.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

// Builds a manager over two in-memory models that share one symbol table, so the static functions
// of IgnitionOutputModel run without any window. Tests set bytes through page(), call the model,
// then read the bytes back with table() and look into the manager's writing queue. The
// constructor's comma expression runs setUp after layout and symbols exist but before edited is
// built on them, so those two members must stay declared first.
struct IgnRig
{
    /// Offsets: ign_out_dual 0, ignchmax 1, real_cylinder_order 2, h20-h27 at 8-15, h2d0-h2d7 at 16-23.
    explicit IgnRig(bool withAllTables = true, bool withOrder = true)
        : edited((setUp(withAllTables, withOrder), symbols.table), &layout), device(symbols.table, &layout),
          io(&sink, nullptr)
    {
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(&io);
    }
    ~IgnRig() { mgr.UnregisterAll(false); }
    void setUp(bool withAllTables, bool withOrder)
    {
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        symbols.scalar("ign_out_dual", 1, 0);
        symbols.scalar("ignchmax", 1, 1);
        if (withOrder)
            symbols.scalar("real_cylinder_order", 1, 2);
        for (int i = 0; i < 8; ++i)
        {
            // With withAllTables false, h22 alone is left out. The h2d symbols are always present.
            if (withAllTables || i != 2)
                symbols.scalar(wxString::Format("h2%d", i), 1, 8 + i);
            symbols.scalar(wxString::Format("h2d%d", i), 1, 16 + i);
        }
    }
    unsigned char* page() { return edited.getRawBuffer(1); }
    std::vector<int> table(bool dual)
    {
        std::vector<int> out;
        for (int i = 0; i < 8; ++i)
            out.push_back(page()[(dual ? 16 : 8) + i]);
        return out;
    }

    VEZADescriptor layout;
    Symbols symbols;
    STDataModelSerial edited;
    STDataModelSerial device;
    RecordingSink sink;
    STDataIOSIPR io;
    // Declared last and so destroyed first, while the models and the input whose addresses it was
    // given still exist.
    STDataMgrFacade mgr;
};

} // namespace

TEST(IgnitionOutputModel, ShiftMovesTheRowsInUse)
{
    // Values a, b, c, d at the indices 0, 3, 2, 1 (rows 0, 5, 6, 7 of the panel with ignchmax 3).
    enum
    {
        a = 0x11,
        b = 0x22,
        c = 0x33,
        d = 0x44
    };
    struct Case
    {
        bool up;
        bool dual;
        std::vector<int> expected; // indices 0..7
    };
    // Up gives each row the value of the next row in use, and the top value wraps to the bottom:
    // rows a, b, c, d become b, c, d, a, which by index 0 to 3 reads b, a, d, c. Down gives d, a,
    // b, c. Indices 4 to 7 lie above ignchmax and stay.
    const Case cases[] = {
        {true, false, {b, a, d, c, 0x55, 0x66, 0x77, 0x88}},
        {false, false, {d, c, b, a, 0x55, 0x66, 0x77, 0x88}},
        {true, true, {b, a, d, c, 0x55, 0x66, 0x77, 0x88}},
    };
    for (const Case& cs : cases)
    {
        IgnRig rig;
        rig.page()[0] = cs.dual ? 1 : 0;
        rig.page()[1] = 3;
        const int values[8] = {a, d, c, b, 0x55, 0x66, 0x77, 0x88};
        for (int i = 0; i < 8; ++i)
            rig.page()[(cs.dual ? 16 : 8) + i] = static_cast<unsigned char>(values[i]);
        ASSERT_TRUE(IgnitionOutputModel::shift(rig.mgr, rig.symbols.table, cs.up));
        EXPECT_EQ(rig.table(cs.dual), cs.expected) << cs.up << cs.dual;
        EXPECT_EQ(rig.table(!cs.dual), std::vector<int>(8, 0)) << "the other mode's table stays";
        EXPECT_EQ(rig.mgr.m_writingQueue.count(IgnitionOutputModel::tableSymbol(cs.dual, 0)), 1u);
    }
}

TEST(IgnitionOutputModel, ShiftChangesNothingWhenItCannotFinish)
{
    {
        // With ignchmax 0 a single row is in use, so there is nothing to turn: shift returns false
        // and queues no write.
        IgnRig rig;
        rig.page()[1] = 0;
        rig.page()[8] = 0x11;
        EXPECT_FALSE(IgnitionOutputModel::shift(rig.mgr, rig.symbols.table, true));
        EXPECT_TRUE(rig.mgr.m_writingQueue.empty());
    }
    {
        // h22 missing while ignchmax 3 uses it: no row changes (one would otherwise lose its output).
        IgnRig rig(false);
        rig.page()[1] = 3;
        const std::vector<int> before = {0x11, 0x44, 0, 0x22, 0, 0, 0, 0};
        for (int i = 0; i < 8; ++i)
            rig.page()[8 + i] = static_cast<unsigned char>(before[i]);
        EXPECT_FALSE(IgnitionOutputModel::shift(rig.mgr, rig.symbols.table, true));
        EXPECT_EQ(rig.table(false), before);
        EXPECT_TRUE(rig.mgr.m_writingQueue.empty());
    }
}

TEST(IgnitionOutputModel, SymbolsADroppedFileMaySet)
{
    // Without real_cylinder_order the list is the two settings plus the eight entries of one
    // table, hence ten. Byte 0 selects dual mode, so the h2d names appear and the h2 names do not.
    IgnRig rig(true, false);
    rig.page()[0] = 1;
    const wxArrayString names = IgnitionOutputModel::panelSymbols(rig.mgr, rig.symbols.table);
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[0], "ign_out_dual");
    EXPECT_EQ(names[1], "ignchmax");
    EXPECT_EQ(names[2], "h2d0");
    EXPECT_EQ(names[9], "h2d7");

    // The mode comes from the manager and the names from the table passed in. The mode is still
    // dual, so h20 is not listed although this table has it, and ign_out_dual is the only name
    // left.
    Symbols bare;
    bare.scalar("ign_out_dual", 1, 0);
    bare.scalar("h20", 1, 8);
    EXPECT_EQ(IgnitionOutputModel::panelSymbols(rig.mgr, bare.table), wxArrayString(1, &names[0]));
}
