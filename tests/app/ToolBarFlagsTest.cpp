// Flags on real toolbars loaded from a real SQLite layout file: one flag per row with its symbol, size
// and group, fed by the realtime manager; the flag menu's "Add a new flag" and "Remove" change the rows
// at once; a picked symbol is stored in its row only; a rebuild clears everything it made.
#include "app/ToolBarFlags.h"
#include "app/FrameLayoutHandler.h"
#include "common/QuorContext.h"
#include "config/wxSqliteHelper.h"
#include "data/RTDataMgr.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "widgets/QuorWidgetBase.h"

#include <gtest/gtest.h>
#include <wx/aui/tabmdi.h>
#include <wx/menu.h>
#include <wx/wxsqlite3.h>

namespace {

/// A flag gauge as small as the handler needs: a panel of its record's size showing its symbol.
class TestFlag : public QuorWidgetBase
{
public:
    TestFlag(wxWindow* parent, GaugeProperties& record) : QuorWidgetBase(parent, -1, nullptr, nullptr, record)
    {
        // A flag is four times as wide as it is high, and a positive height wins over the width.
        // Height 20 gives 80 x 20 whatever the width is; height 0 with width 100 gives 100 x 25.
        const int h = record.m_height > 0 ? record.m_height : record.m_width / 4;
        const int w = record.m_height > 0 ? 4 * record.m_height : record.m_width;
        SetSize(w, h);
        SetMinSize(wxSize(w, h));
    }
    void UpdateSize() override {}
    void setSize(int, int) override {}
    void SetValue(double) override {}
    wxRegion GetShape() override { return wxRegion(GetClientRect()); }
    wxRegion GetBorderRegion() override { return wxRegion(); }
    void SetNewTheme(const wxString&) override {}
    using QuorWidgetBase::SetNewTheme;
    wxString GetThemeName() override { return wxString(); }

    // Kept exactly as SetHooks received them, so that a test can compare them with the handler.
    SymbolNameSaverBase* saver = nullptr;
    LayoutUpdaterBase* updater = nullptr;
    MenuExtendsHandlerBase* extender = nullptr;
};

class TestFlagKind : public ToolBarFlagKindIF
{
public:
    QuorWidgetBase* Create(wxWindow* parent, GaugeGroupManagerIF*, GaugeDescManager*,
                           GaugeProperties& record) override
    {
        return new TestFlag(parent, record);
    }
    // The cast yields null for an object of another class and for a null pointer, so both count as
    // no flag.
    bool IsFlag(wxObject* object) override { return dynamic_cast<TestFlag*>(object) != nullptr; }
    void SetHooks(QuorWidgetBase* flag, SymbolNameSaverBase* saver, LayoutUpdaterBase* updater,
                  MenuExtendsHandlerBase* extender) override
    {
        // The unchecked cast holds because the flags of this kind all come from Create above,
        // which makes nothing but TestFlag.
        auto* f = static_cast<TestFlag*>(flag);
        f->saver = saver;
        f->updater = updater;
        f->extender = extender;
    }
    wxString GetSelectedSymbol(QuorWidgetBase* flag) override { return flag->m_gaugeProperties.m_symbolName; }
};

class ToolBarFlags : public ::testing::Test
{
protected:
    // Members are initialised in the order of their declaration, so `kind` already exists when its
    // address is installed here. The kind that was in place before is kept for the destructor.
    ToolBarFlags() : m_previous(ToolBarFlagKindIF::Install(&kind))
    {
        frame = new wxAuiMDIParentFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(900, 600));
        handler = new FrameLayoutHandler(frame, &context, &realtime);
        frame->Show();
        // The layout file is filled and closed again before a test calls Init on it. The schema
        // script has to run first, since the rows need its tables.
        wxSQLite3Database db;
        db.Open(layout);
        for (const char* script : {"schema.sql", "flags.sql"})
            EXPECT_TRUE(
                wxSqliteHelper::ExecuteFromFile(&db, QUOR_TEST_DATA_DIR "/layout/" + wxString(script)));
        db.Close();
    }
    ~ToolBarFlags() override
    {
        // The handler goes first, while the frame it was given still exists. Closing a frame only
        // schedules its deletion, so the event loop has to run once to carry it out. The earlier
        // kind is put back last, before the member `kind` is destroyed.
        delete handler;
        frame->Close(true);
        runEventLoopFor(0);
        ToolBarFlagKindIF::Install(m_previous);
    }

    /// Rows of type "Flag": "<symbol>:<param1>:<size>:<toolbar>", in id order.
    std::vector<wxString> flagRows()
    {
        // A connection of its own reads what is really stored in the file, not what the handler
        // holds in memory. A row for "rpm" with an empty param1, size 0 and toolbar 1 reads
        // "rpm::0:1".
        wxSQLite3Database db;
        db.Open(layout);
        wxSQLite3ResultSet rows = db.ExecuteQuery("select * from items where type='Flag' order by id;");
        std::vector<wxString> out;
        while (rows.NextRow())
            out.push_back(rows.GetString("name") + ":" + rows.GetString("param1") + ":" +
                          rows.GetAsString("size") + ":" + rows.GetAsString("toolbar_id"));
        return out;
    }
    // Needs a successful Init first: the lookup result is used without a check that a toolbar
    // "Flags" exists.
    bcToolBar* bar() { return handler->GetToolBars().find("Flags")->second->m_toolBar; }
    // The index follows the order of the handler's container, which is keyed by window id, so
    // tests must not take index 0 for a certain symbol. It has to be below the number of flags.
    TestFlag* flag(size_t index)
    {
        auto it = handler->GetFlags().begin();
        std::advance(it, index);
        return static_cast<TestFlag*>(it->second);
    }
    /// The entries the flag's menu gets and the command of the one labelled so.
    void choose(TestFlag* f, const wxString& label)
    {
        wxMenu menu;
        handler->ExtendMenu(&menu, f);
        const int id = menu.FindItem(label);
        // A failed assertion leaves only this helper; the calling test runs on and fails at its
        // next check.
        ASSERT_NE(id, wxNOT_FOUND);
        wxCommandEvent command(wxEVT_MENU, id);
        // The command is handled before this call returns, so an added row can be checked straight
        // away.
        f->GetEventHandler()->ProcessEvent(command);
    }

    TestFlagKind kind;
    TempDir temp;
    // Uses `temp`, so it must stay declared after it.
    wxString layout = temp.file("layout.db");
    QuorContext context;
    RTDataMgrFacade realtime;
    wxAuiMDIParentFrame* frame = nullptr;
    FrameLayoutHandler* handler = nullptr;

private:
    ToolBarFlagKindIF* m_previous;
};

TEST_F(ToolBarFlags, EachRowBecomesAFedFlagOfItsToolbar)
{
    ASSERT_TRUE(handler->Init("", layout));
    ASSERT_EQ(handler->GetFlags().size(), 2u);
    // The symbols are collected and sorted before the comparison, so the test doesn't depend on
    // the order in which the flags are held.
    std::vector<wxString> symbols;
    for (size_t i = 0; i < 2; ++i)
    {
        TestFlag* f = flag(i);
        symbols.push_back(f->m_gaugeProperties.m_symbolName);
        EXPECT_EQ(f->GetParent(), bar());
        EXPECT_EQ(f->GetSize().y, 20) << "a horizontal toolbar with icon height 20 gives flags 20 high";
        EXPECT_EQ(f->m_gaugeProperties.m_groupName, "Flags");
        // The id is that of the row in the layout file, which SaveSymbol later uses to find it.
        EXPECT_GT(f->m_gaugeProperties.m_id, 0);
        EXPECT_EQ(f->m_mgr, &realtime);
        EXPECT_TRUE(f->m_registered);
        // The handler itself serves both as the saver of picked symbols and as the extender of the
        // flag's menu.
        EXPECT_EQ(f->saver, handler);
        EXPECT_EQ(f->extender, handler);
    }
    std::sort(symbols.begin(), symbols.end());
    EXPECT_EQ(symbols, (std::vector<wxString>{"clt", "rpm"}));
    EXPECT_EQ(bar()->GetToolsCount(), 2);
}

TEST_F(ToolBarFlags, TheFlagMenuAddsAndRemovesFlagsWithTheirRows)
{
    ASSERT_TRUE(handler->Init("", layout));
    wxMenu other;
    // A plain wxObject fails the kind's IsFlag test, and its menu must stay empty, without even
    // the separator.
    wxObject notAFlag;
    handler->ExtendMenu(&other, &notAFlag);
    EXPECT_EQ(other.GetMenuItemCount(), 0u);

    TestFlag* rpm = flag(0)->m_gaugeProperties.m_symbolName == "rpm" ? flag(0) : flag(1);
    wxMenu menu;
    handler->ExtendMenu(&menu, rpm);
    ASSERT_EQ(menu.GetMenuItemCount(), 3u);
    EXPECT_TRUE(menu.FindItemByPosition(0)->IsSeparator());
    EXPECT_EQ(menu.FindItemByPosition(1)->GetItemLabelText(), "Add a new flag");
    EXPECT_EQ(menu.FindItemByPosition(2)->GetItemLabelText(), "Remove");

    choose(rpm, "Add a new flag");
    // The new row comes last in id order and takes the symbol of the flag whose menu was used,
    // here "rpm", on the same toolbar.
    EXPECT_EQ(flagRows(), (std::vector<wxString>{"rpm::0:1", "clt::0:1", "rpm::0:1"}));
    ASSERT_EQ(handler->GetFlags().size(), 3u);
    EXPECT_EQ(bar()->GetToolsCount(), 3);
    // wxWidgets appends children in the order they are made, so the last child of the bar is the
    // flag just added.
    wxWindow* last = bar()->FindWindow(bar()->GetChildren().GetLast()->GetData()->GetId());
    auto* added = dynamic_cast<TestFlag*>(last);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->m_gaugeProperties.m_symbolName, "rpm");
    EXPECT_EQ(added->GetSize().y, rpm->GetSize().y);
    EXPECT_EQ(added->m_gaugeProperties.m_groupName, "Flags");

    // The id is read before the removal, because the flag may be gone once the event loop runs.
    // From here on `rpm` must not be used.
    const int removedId = rpm->GetId();
    choose(rpm, "Remove");
    ASSERT_TRUE(runEventLoopUntil([&] { return handler->GetFlags().count(removedId) == 0; }, 20000));
    EXPECT_EQ(flagRows(), (std::vector<wxString>{"clt::0:1", "rpm::0:1"}));
    EXPECT_EQ(bar()->GetToolsCount(), 2);
    // The entries added to the menus above must leave no records behind once their commands have
    // run.
    EXPECT_EQ(handler->GetFlagMenuItemCount(), 0u);

    // A command that is no flag's goes on to the frame.
    int reachedFrame = 0;
    // Bound on the frame itself, so the count shows that the handler lets a foreign command pass,
    // and that it arrives once, not twice.
    frame->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { ++reachedFrame; }, 4711);
    wxCommandEvent command(wxEVT_MENU, 4711);
    frame->GetEventHandler()->ProcessEvent(command);
    EXPECT_EQ(reachedFrame, 1);

    // A rebuild clears what is left and loads the rows again.
    handler->Clear();
    EXPECT_TRUE(handler->GetFlags().empty());
    ASSERT_TRUE(handler->Init("", layout));
    // Two again: the three rows after the addition less the one removed, read back from the file.
    EXPECT_EQ(handler->GetFlags().size(), 2u);
}

TEST_F(ToolBarFlags, APickedSymbolIsStoredInItsRowOnly)
{
    ASSERT_TRUE(handler->Init("", layout));
    TestFlag* f = flag(0);
    const int id = f->m_gaugeProperties.m_id;
    const std::vector<wxString> before = flagRows();
    // The id -1 belongs to no row, so this call must leave the file as it was.
    handler->SaveSymbol(-1, "egt");
    EXPECT_EQ(flagRows(), before);
    // The quote and the semicolons must end up in the name as plain text. In the query below the
    // quote is doubled, as SQL asks for inside a literal.
    handler->SaveSymbol(id, "egt'; drop table items; --");
    wxSQLite3Database db;
    db.Open(layout);
    EXPECT_EQ(db.ExecuteScalar(wxString::Format("select count(*) from items where id=%d and type='Flag' and "
                                                "name='egt''; drop table items; --' and size=0 and param1=''",
                                                id)),
              1);
    // The two flags and the one row of another type are all still there, so the name was not run
    // as a statement.
    EXPECT_EQ(db.ExecuteScalar("select count(*) from items;"), 3);
}

} // namespace
