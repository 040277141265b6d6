// The super table widget on the real configuration manager: the table whose condition holds is shown, the
// last record when none holds, a configuration change switches the table, and a condition that cannot be
// evaluated is reported instead of silently hiding its table.
#include "widgets/table/SuperTable.h"
#include "tests/support/LogCapture.h"
#include "tests/tableeditor/TableRig.h"

#include <gtest/gtest.h>

using namespace tabletest;

namespace {
// The ign and base tables are copies of ve under other names and use the same symbols, so the cell
// values can't tell them apart and the tests compare table names.
struct SuperRig : TableRig
{
    SuperRig(const wxString& firstCondition = "mode == 1")
    {
        for (const char* name : {"ign", "base"})
        {
            auto* d = new QuorTableDesc(*desc.m_tableEditors["ve"]);
            d->name = name;
            d->title = name;
            desc.m_tableEditors[name] = d;
        }
        auto* s = new SuperTableDescriptor();
        s->name = "fuel";
        s->records.Add(SuperTableRecord("ve", firstCondition));
        s->records.Add(SuperTableRecord("ign", "mode == 2"));
        // An empty condition does not count as holding: with mode 0 the widget shows base, not
        // this record's ign. Only the last record serves as the fallback.
        s->records.Add(SuperTableRecord("ign", ""));
        s->records.Add(SuperTableRecord("base", ""));
        desc.m_superTables["fuel"] = s;
    }
    // Writes the byte the conditions read into both copies, so the change does not look like an
    // unsent edit. Nobody is notified: call it before make, or follow it with
    // updateRegisteredViewers.
    void setMode(unsigned char value)
    {
        edited.getRawBuffer(1)[30] = value;
        device.getRawBuffer(1)[30] = value;
    }
    SuperTable* make(const wxString& name = "fuel")
    {
        table = SuperTable::newInstance(frame, name, &mgr, &rt, &desc, nullptr, nullptr, nullptr);
        settle();
        return table;
    }
    // Needs make to have run first. A widget without a controller gives an empty name, so a
    // comparison fails instead of following a null pointer.
    wxString shownTable() const
    {
        return table->GetController() ? table->GetController()->GetTableName() : wxString();
    }
    SuperTable* table = nullptr;
};
} // namespace

TEST(SuperTable, ShowsTheFirstTableWhoseConditionHoldsElseTheLast)
{
    const struct
    {
        unsigned char mode;
        // Modes 1 and 2 each match one record, while 0 and 7 match none and fall through to the
        // last.
        const char* expected;
    } cases[] = {{1, "ve"}, {2, "ign"}, {0, "base"}, {7, "base"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.mode));
        // A fresh rig for each case keeps the table chosen for one mode from influencing the next.
        SuperRig rig;
        rig.setMode(c.mode);
        rig.make();
        EXPECT_EQ(rig.shownTable(), c.expected);
        EXPECT_NE(rig.table->GetTable(), nullptr);
    }
}

TEST(SuperTable, FollowsAConfigurationChange)
{
    SuperRig rig;
    rig.setMode(0);
    rig.make();
    ASSERT_EQ(rig.shownTable(), "base");
    rig.setMode(1);
    rig.mgr.updateRegisteredViewers();
    rig.settle();
    EXPECT_EQ(rig.shownTable(), "ve");
    EXPECT_NE(rig.table->GetTable(), nullptr);
    // The new grid is live: an edit reaches the edited copy.
    rig.table->GetTable()->SetFocus();
    dynamic_cast<QUORTableEditor*>(rig.table->GetTable())->RunKeyFunction(0);
    rig.settle();
    // Shown row 0 is data row N - 1, so the cell held 10 + 4 * 3 = 22 and the small step makes it
    // 23.
    EXPECT_EQ(rig.editedCell(N - 1, 0), 23);
}

// The first condition lacks its right operand. Mode 2 makes the second record hold, so ign proves
// that the search went on past the failure; giving up there would not show ign, and the fallback
// would be base.
TEST(SuperTable, UnevaluableConditionIsReportedAndSkipped)
{
    SuperRig rig("mode == ");
    rig.setMode(2);
    // The capture has to exist before make, which is when the conditions are first evaluated.
    LogCapture log;
    rig.make();
    EXPECT_EQ(rig.shownTable(), "ign");
    EXPECT_NE(log.text().find("cannot be evaluated"), std::string::npos) << log.text();
}

TEST(SuperTable, UnknownNameBuildsNothing)
{
    SuperRig rig;
    rig.make("nosuch");
    EXPECT_EQ(rig.table->GetController(), nullptr);
    EXPECT_EQ(rig.table->GetTable(), nullptr);
    // A widget that built nothing must also get through a refresh of the viewers.
    rig.mgr.updateRegisteredViewers();
    rig.settle();
}
