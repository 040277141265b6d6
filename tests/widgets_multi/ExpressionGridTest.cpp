// The expression grid gauge from the real factory over a description of three grids: references filled
// from the real realtime manager, row enables, conditional texts, colours and links evaluated by the real
// configuration manager over a page image, the layout and its painting, the mouse and "Change To".
#include "data/STDataModel.h"
#include "firmware/ui/UserDialogBase.h"
#include "parsers/MTConfigHelper.h"
#include "tests/data/ModelFixtures.h"
#include "tests/drawing/GoldenImage.h"
#include "tests/widgets_multi/MultiTestSupport.h"
#include "widgets/GaugeType.h"
#include "widgets/WindowTipper.h"
#include "widgets/multi/ExpressionGridHelper.h"
#include "widgets/multi/ExpressionGridWidget.h"

#include <gtest/gtest.h>

#include <wx/menu.h>

#include <set>

using multitest::IsColour;
using multitest::MultiWorld;

namespace {

// Column 2 is empty in every row of "engine", so it is not shown, and its help goes with it.
const char* const Grids = "[ExpressionGrid]\n"
                          "name = engine, \"Engine state\"\n"
                          "row = \"Speed\", \"${rpm} rpm\", \"\", \"note\"\n"
                          "row = \"Boost\", \"${map}\", \"\", \"x\"\n"
                          "row = \"Coolant\", \"${coolant}\", \"\", \"y\"\n"
                          "cell_format = 0, 1, 0, right\n"
                          "help = 0, 3, \"Revolutions per minute\"\n"
                          "help = 1, 2, \"never shown\"\n"
                          "line_enable = 1, {mode > 0}\n"
                          "line_enable = 9, {1}\n"
                          "cell_text = 0, 0, {mode > 2}, \"Hot\"\n"
                          "cell_text = 0, 0, {mode > 4}, \"Very hot\"\n"
                          "cell_color = 2, 3, {mode > 0}, \"0x0000FF\", \"0xFFFFFF\"\n"
                          "cell_color = 1, 3, {mode > 0}, \"0xFF00\", \"zz\"\n"
                          "link = 1, 0, \"boostDialog\", b, a, b\n"
                          "link = 2, 0, \"coolDialog\", {mode > 5}\n"
                          "name = repeats, \"\"\n"
                          "row = \"${map}\", \"a\"\n"
                          "row = \"${map}\", \"b\"\n"
                          "row = \"${rpm}\", \"c\"\n"
                          "disable_col = 0\n"
                          "name = third, \"Third\"\n"
                          "row = \"${coolant}\"\n";

/// The dialog manager as the registry holds it (an object of the registry that is also a manager).
class RecordingDialogs : public wxObject, public UserDialogBase
{
public:
    // Keeps what the gauge marked at the moment of the call. The zero escape character makes
    // wxJoin put the names together unescaped, so a later wxSplit on the comma gives back the
    // list.
    bool openDialog(const wxString& name) override
    {
        opened.emplace_back(name, wxJoin(m_markedSymbols, ',', 0));
        return true;
    }
    // One pair per call: the dialog name, then the marked symbols joined with commas. Its size
    // doubles as the count of opened dialogs.
    std::vector<std::pair<wxString, wxString>> opened;
};

// Copies the set into an ordered one, so that a test can compare it with a literal whatever order
// the source set iterates in.
std::set<wxString> Names(const StringSet& names)
{
    std::set<wxString> sorted;
    for (const wxString& name : names)
        sorted.insert(name);
    return sorted;
}

// A name that was never registered and one that has been fully unregistered both give 0, which
// lets a test prove removal with the same helper.
size_t Registered(MultiWorld& world, const wxString& name)
{
    String2IntHash counts = world.rt.getCounts();
    const auto entry = counts.find(name);
    return entry == counts.end() ? 0 : size_t(entry->second);
}

// Puts the gauge world, a one-page configuration image and the parsed grid description together.
// The conditions in the grids read "mode", which is byte 0 of page 1, so a test steers them by
// writing that byte.
class GridWorld
{
public:
    GridWorld()
    {
        // The model is built over both the symbol table and this layout, so the page and the
        // symbol have to exist before it is created.
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        symbols.scalar("mode", 1, 0).setFormat(1, 0, 0, 255, 0);
        model = std::make_unique<STDataModelSerial>(symbols.table, &layout);
        world.st.setModel(model.get());
        K7iniParser parser(&grids, nullptr);
        parser.parse(dir.write("grids.ini", Grids), true);
        // The grid description is reached through a static pointer. The old value is kept here and
        // put back by the destructor, otherwise later tests would read a description that is
        // already destroyed.
        savedDescription = MTConfigHelper::s_mtConfigData;
        MTConfigHelper::s_mtConfigData = &grids;
        // These colours differ clearly from each other, so a probe of one pixel tells which rule
        // painted a cell.
        world.theme.variableBackground = wxColour(0, 0, 120);
        world.theme.inactiveBackground = wxColour(100, 100, 100);
        world.theme.link = wxColour(0, 255, 0);
        world.theme.inactive = wxColour(150, 0, 150);
        world.theme.border = wxColour(255, 255, 255);
        world.context().setObject("UserDialogBase", &dialogs);
    }
    // Runs before any member is destroyed: the registry lets go of the dialogs, and the
    // configuration manager drops its registrations and then the model, while those objects still
    // exist. The static pointer is restored last.
    ~GridWorld()
    {
        world.context().removeObject("UserDialogBase");
        world.st.UnregisterAll(false);
        world.st.setModel(nullptr);
        MTConfigHelper::s_mtConfigData = savedDescription;
    }
    // The grid name travels as the symbol of the gauge record and the descriptor name stays empty,
    // which is why "Change To" later changes the symbol name.
    QuorExpressionGridWidget* make(const wxString& grid, const wxRect& rect = wxRect(10, 10, 420, 160))
    {
        return world.make<QuorExpressionGridWidget>(GaugeType::ExpressionGrid, "", rect, grid);
    }
    // Writes straight into the page image, so nothing is evaluated until the test calls update()
    // on the gauge. The cast keeps the low 8 bits: 255 is the largest value that arrives
    // unchanged.
    void setMode(int value) { model->getRawBuffer(1)[0] = static_cast<unsigned char>(value); }

    MultiWorld world;
    TempDir dir;
    Symbols symbols;
    VEZADescriptor layout;
    std::unique_ptr<STDataModelSerial> model;
    MTConfigData grids;
    // Not owned; it is merely the pointer that was in place before this world.
    MTConfigData* savedDescription = nullptr;
    RecordingDialogs dialogs;
};

// Paints into a bitmap of the client size. The inner scope destroys the memory DC first, because a
// bitmap should no longer be selected into a DC when it is converted.
wxImage Paint(QuorExpressionGridWidget* grid)
{
    const wxSize size = grid->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        grid->PaintTo(dc);
    }
    return bitmap.ConvertToImage();
}

// Uses the rectangle the cell has at the time of the call, so a point taken before a resize or a
// change of grid may lie in another cell afterwards.
wxPoint Centre(const GridCell& cell)
{
    return wxPoint(cell.m_rect.x + cell.m_rect.width / 2, cell.m_rect.y + cell.m_rect.height / 2);
}

// Sends just the button press, directly to the gauge's handler chain. The call is synchronous, so
// the effect can be checked on the next line without running an event loop.
void Click(QuorExpressionGridWidget* grid, const wxPoint& at)
{
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetPosition(at);
    click.SetEventObject(grid);
    grid->GetEventHandler()->ProcessEvent(click);
}

} // namespace

TEST(ExpressionGridReferences, NamesAreFoundAndFilledAsWritten)
{
    struct Case
    {
        const char* text;
        int count;
        std::set<wxString> names;
    };
    // The count is per occurrence while the set holds distinct names, so "${a} and ${a}" gives 2
    // and one name. A reference ends at the first closing brace: "${a${b}}c}" yields the name
    // "a${b". Without a closing brace, or with something between "$" and "{", there is no
    // reference.
    const Case cases[] = {
        {"plain", 0, {}},
        {"${a} and ${a}", 2, {"a"}},
        {"${}", 1, {""}},
        {"${open", 0, {}},
        {"$ {a} $a{b}", 0, {}},
        {"$${a}", 1, {"a"}},
        {"${a${b}}c}", 1, {"a${b"}},
        {"${x y}${z}", 2, {"x y", "z"}},
    };
    for (const Case& c : cases)
    {
        // A new set for each case, so a name found by an earlier one cannot make a later
        // comparison pass or fail.
        StringSet names;
        EXPECT_EQ(QuorExpressionGridWidgetHelper::getVariablesFromString(c.text, names), c.count) << c.text;
        EXPECT_EQ(Names(names), c.names) << c.text;
    }

    // The values sit on both sides of the limit for missing data: -1000000 is written as "NA",
    // while -999999, one higher, is still printed as a number.
    DoubleHash table;
    table["v"] = 12.34;
    table["gone"] = -1000000;
    table["edge"] = -999999;
    StringSet names;
    for (const char* name : {"v", "gone", "edge", "absent"})
        names.insert(name);
    // The last two references stay as written for different reasons: "absent" is in the name set
    // but has no value in the table, and "other" is in neither.
    wxString text = "v=${v}, again ${v}, ${gone}, ${edge}, ${absent}, ${other}";
    QuorExpressionGridWidgetHelper::replaceRTVariables(table, names, &text, 1);
    EXPECT_EQ(text, "v=12.3, again 12.3, NA, -999999.0, ${absent}, ${other}");
    wxString whole = "${v}";
    QuorExpressionGridWidgetHelper::replaceRTVariables(table, names, &whole, 0);
    EXPECT_EQ(whole, "12");
    wxString wild = "${v}";
    // The decimals argument is limited before formatting, so 12.34 comes out with ten digits after
    // the point instead of a million.
    QuorExpressionGridWidgetHelper::replaceRTVariables(table, names, &wild, 1000000);
    EXPECT_EQ(wild, "12.3400000000") << "decimals are held to ten";
}

TEST(ExpressionGridColours, OnlyFullHexTextsAfterTheirPrefixChangeTheColour)
{
    // None of the accepted texts gives this colour, so an unwanted write to the output shows up. A
    // refused text leaves the colour as the caller set it, which means the caller has to pass in
    // its default.
    const wxColour theme(1, 2, 3);
    struct Case
    {
        const char* text;
        wxColour expected;
    };
    // With eight digits the last six count, so "0xFF123456" gives 0x12, 0x34, 0x56. "0x 000FF" has
    // the right length but a blank among its digits, which a lenient number parser would let
    // through.
    const Case cases[] = {
        {"0x0000FF", wxColour(0, 0, 255)},
        {"0X12ab34", wxColour(0x12, 0xab, 0x34)},
        {"0xFF123456", wxColour(0x12, 0x34, 0x56)},
        {"0x00FF", theme},
        {"#0000FF00", theme},
        {"0x00G0FF", theme},
        {"0x 000FF", theme},
        {"", theme},
    };
    for (const Case& c : cases)
    {
        wxColour colour = theme;
        QuorExpressionGridWidget::getColorFromStr(c.text, colour);
        EXPECT_EQ(colour, c.expected) << c.text;
    }
}

TEST(ExpressionGridGauge, BuildsTheNamedGridWithoutEmptyColumnsAndFillsItsReferences)
{
    GridWorld w;
    QuorExpressionGridWidget* grid = w.make("engine");
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->GetDescriptor(), nullptr);
    EXPECT_EQ(grid->GetRowCount(), 3u);
    // Shown columns are renumbered: the columns 0, 1 and 3 of the description become 0, 1 and 2.
    // Tests address cells by the shown number, the description by the written one.
    EXPECT_EQ(grid->GetColCount(), 3u) << "the empty column is not shown";
    EXPECT_EQ(grid->Cell(0, 2).m_text, "note");
    // Written for column 3 in the description and found in shown column 2, so the help moved
    // together with its text.
    EXPECT_EQ(grid->Cell(0, 2).m_help, "Revolutions per minute");
    // The help written for the dropped column 2 must vanish with it and not slide onto the column
    // that took its number.
    EXPECT_TRUE(grid->Cell(1, 2).m_help.empty());
    // Before the first packet the whole text is replaced, including the literal " rpm" after the
    // reference.
    EXPECT_EQ(grid->Cell(0, 1).m_text, "N/A");
    EXPECT_EQ(Names(grid->GetAllVariables()), (std::set<wxString>{"rpm", "map", "coolant"}));
    w.world.feed({{"rpm", 3456}, {"map", 101}, {"coolant", 50}});
    // Registered once each with the realtime manager.
    for (const char* name : {"rpm", "map", "coolant"})
        EXPECT_EQ(Registered(w.world, name), 1u) << name;
    // The cell_format line gives this cell 0 decimals, hence "3456 rpm". The two cells below have
    // no format and show one decimal, so 101 becomes "101.0".
    EXPECT_EQ(grid->Cell(0, 1).m_text, "3456 rpm");
    // Row 1 is switched off while mode is 0, yet its reference is still filled in.
    EXPECT_EQ(grid->Cell(1, 1).m_text, "101.0");
    EXPECT_EQ(grid->Cell(2, 1).m_text, "50.0");
    EXPECT_EQ(grid->Cell(0, 0).m_text, "Speed");
}

TEST(ExpressionGridGauge, RowEnablesTextsLinksAndColoursFollowTheConfiguration)
{
    GridWorld w;
    QuorExpressionGridWidget* grid = w.make("engine");
    ASSERT_NE(grid, nullptr);
    // The factory's first update: mode 0 switches row 1 off; the row 9 enable is skipped (logged).
    EXPECT_EQ(grid->GetRowEnabled(), (std::vector<int>{1, 0, 1}));
    for (unsigned c = 0; c < 3; ++c)
        EXPECT_TRUE(grid->Cell(1, c).m_disabled);
    EXPECT_FALSE(grid->Cell(2, 0).m_linkEnabled);
    EXPECT_EQ(grid->Cell(0, 0).m_text, "Speed");

    wxImage image = Paint(grid);
    // The probe lies one pixel inside the cell's corner, where it meets the background and not the
    // text. The tolerance of 10 absorbs small differences in colour.
    EXPECT_TRUE(IsColour(image, grid->Cell(1, 2).m_rect.x + 1, grid->Cell(1, 2).m_rect.y + 1,
                         w.world.theme.inactiveBackground, 10));
    EXPECT_TRUE(IsColour(image, grid->Cell(0, 1).m_rect.x + 1, grid->Cell(0, 1).m_rect.y + 1,
                         w.world.theme.variableBackground, 10));
    EXPECT_EQ(grid->Cell(2, 0).m_foreground, w.world.theme.inactive) << "a link switched off";
    // The colour rule names column 3, shown as column 2. With mode at 0 its condition is false, so
    // the theme's background stays.
    EXPECT_EQ(grid->Cell(2, 2).m_background, w.world.theme.background);

    // With mode 3 the conditions "> 0" and "> 2" hold while "> 4" and "> 5" do not: row 1 comes
    // on, the first text applies and the colours change, but the cool link stays off.
    w.setMode(3);
    grid->update();
    EXPECT_TRUE(grid->IsFullRedrawPending());
    EXPECT_EQ(grid->GetRowEnabled(), (std::vector<int>{1, 1, 1}));
    EXPECT_FALSE(grid->Cell(1, 0).m_disabled);
    EXPECT_EQ(grid->Cell(0, 0).m_text, "Hot");
    image = Paint(grid);
    // The first colour of a cell_color line is the background and the second the foreground. Both
    // are read after a repaint.
    EXPECT_EQ(grid->Cell(2, 2).m_background, wxColour(0, 0, 255)) << "the conditional background";
    EXPECT_EQ(grid->Cell(2, 2).m_foreground, wxColour(255, 255, 255));
    EXPECT_TRUE(IsColour(image, grid->Cell(2, 2).m_rect.x + 1, grid->Cell(2, 2).m_rect.y + 1, *wxBLUE, 10));
    // The condition is true and the row is enabled here, so the theme's background can come just
    // from refusing the four digits of "0xFF00".
    EXPECT_EQ(grid->Cell(1, 2).m_background, w.world.theme.background) << "a short colour text is refused";

    // Both conditions on cell (0, 0) hold at 5, so the order of the cell_text lines decides
    // between them.
    w.setMode(5);
    grid->update();
    EXPECT_EQ(grid->Cell(0, 0).m_text, "Very hot") << "the last true text wins";
    w.setMode(6);
    grid->update();
    EXPECT_TRUE(grid->Cell(2, 0).m_linkEnabled);
    EXPECT_EQ(grid->Cell(2, 0).m_linkDialog, "coolDialog");
    w.setMode(0);
    grid->update();
    EXPECT_EQ(grid->Cell(0, 0).m_text, "Speed") << "none true shows the template again";
    EXPECT_EQ(grid->GetRowEnabled()[1], 0);
}

TEST(ExpressionGridGauge, ARefreshRepaintsOnlyTheCellsWithReferences)
{
    GridWorld w;
    QuorExpressionGridWidget* grid = w.make("engine");
    ASSERT_NE(grid, nullptr);
    Paint(grid);
    // Three rows by three shown columns. This first paint also uses up the pending full redraw,
    // which the partial repaint below depends on.
    EXPECT_EQ(grid->GetLastPaintedCells(), 9);
    w.world.feed({{"rpm", 1000}, {"map", 90}, {"coolant", 70}});
    EXPECT_FALSE(grid->IsFullRedrawPending());
    Paint(grid);
    // One cell with a reference in each of the three rows. Row 1 is counted although mode 0 has
    // switched it off.
    EXPECT_EQ(grid->GetLastPaintedCells(), 3);
    w.setMode(3);
    grid->update();
    Paint(grid);
    EXPECT_EQ(grid->GetLastPaintedCells(), 9) << "a shown text changed by a condition redraws the whole grid";
}

TEST(ExpressionGridGauge, RepeatedValuesOfTheDisableColumnAreGreyedBelowTheFirstRow)
{
    GridWorld w;
    QuorExpressionGridWidget* grid = w.make("repeats");
    ASSERT_NE(grid, nullptr);
    // Column 0 now holds 50 in all three rows, from "map" twice and "rpm" once. It is the value
    // that counts, not the name of the reference.
    w.world.feed({{"rpm", 50}, {"map", 50}});
    EXPECT_FALSE(grid->Cell(0, 0).m_disabled);
    EXPECT_TRUE(grid->Cell(1, 0).m_disabled) << "the same value as the row above";
    EXPECT_TRUE(grid->Cell(2, 0).m_disabled);
    EXPECT_FALSE(grid->Cell(1, 1).m_disabled) << "other columns are not touched";
    // Row 2 now holds 60 under a 50. The comparison is made anew with fresh values, so a grey cell
    // comes back by itself.
    w.world.feed({{"rpm", 60}, {"map", 50}});
    EXPECT_FALSE(grid->Cell(2, 0).m_disabled);
}

TEST(ExpressionGridGauge, TakesItsMinimumSizeAndScalesColumnsAndFontWithTheWindow)
{
    GridWorld w;
    // A gauge without a stored record or size (the factory makes only sized ones) fits its grid and
    // gives the parent its size.
    GaugeProperties record;
    record.m_type = GaugeType::ExpressionGrid;
    record.m_symbolName = "engine";
    record.m_themeName = "Fixture";
    // Made without the factory, so the theme has to be handed over by hand below. The parent
    // window owns the gauge, as wxWidgets does for child windows, and the test deletes nothing.
    auto* grid =
        new QuorExpressionGridWidget(w.world.page, wxID_ANY, &w.world.groups, w.world.store.get(), record);
    grid->SetNewTheme(&w.world.theme);
    EXPECT_EQ(grid->GetSize(), wxSize(grid->GetMinWidth(), grid->GetMinHeight()));
    EXPECT_EQ(w.world.page->GetClientSize(), grid->GetSize());
    Paint(grid);
    EXPECT_EQ(grid->GetCellFont().GetPointSize(), 8) << "at the minimum size the font stays at 8 points";

    // Leaves exactly twice the text width for the columns once the decoration is taken off. The
    // height grows threefold, so the width is the tighter limit.
    grid->SetClientSize(grid->GetDecoWidth() + 2 * grid->GetTextWidthSum(), 3 * grid->GetMinHeight());
    Paint(grid);
    const std::vector<int>& widths = grid->GetColWidths();
    // Scaling and rounding each width separately could lose or gain a pixel, so the sum is
    // compared exactly.
    int total = 0;
    for (int width : widths)
        total += width;
    EXPECT_EQ(total, 2 * grid->GetTextWidthSum()) << "the scaled widths add up to the scaled total";
    EXPECT_GE(grid->GetCellFont().GetPointSize(), 8);
    // Twice the 8 points of the minimum size. The larger growth in height must not push the font
    // past what the width allows.
    EXPECT_LE(grid->GetCellFont().GetPointSize(), 16);
    // Each grid line lies on the first pixel right of its cell; the next cell starts one line further.
    for (unsigned c = 0; c + 1 < grid->GetColCount(); ++c)
    {
        // GetRight() is the last pixel inside the rectangle. A cell at x 10 with width 50 ends at
        // 59, its line is at 60 and the next cell starts at 61.
        EXPECT_EQ(grid->GetColLines()[c], grid->Cell(0, c).m_rect.GetRight() + 1);
        EXPECT_EQ(grid->Cell(0, c + 1).m_rect.x, grid->GetColLines()[c] + 1);
    }
}

TEST(ExpressionGridGauge, UnknownGridShowsTheNotFoundTitleOverOneCell)
{
    GridWorld w;
    QuorExpressionGridWidget* grid = w.make("nosuch", wxRect(0, 0, 300, 80));
    ASSERT_NE(grid, nullptr);
    // The gauge is still created with a null descriptor, so code that uses GetDescriptor() has to
    // check it.
    EXPECT_EQ(grid->GetDescriptor(), nullptr);
    EXPECT_EQ(grid->GetRowCount(), 1u);
    EXPECT_EQ(grid->Cell(0, 0).m_text, "N/A");
    const wxImage image = Paint(grid);
    // Looks for one reddish pixel in the title strip instead of fixed positions, so the font's
    // glyph shapes do not matter. Both loops stop at the first hit, which keeps a later pixel from
    // overwriting the result.
    bool red = false;
    for (int x = 2; x < 200 && !red; ++x)
        for (int y = 2; y < 18 && !red; ++y)
            red = IsColour(image, x, y, *wxRED, 60);
    EXPECT_TRUE(red) << "the not-found title is red";
}

TEST(ExpressionGridGauge, ClicksOpenActiveLinksAndToggleTheHelpOfNoteCells)
{
    GridWorld w;
    QuorExpressionGridWidget* grid = w.make("engine");
    ASSERT_NE(grid, nullptr);
    Paint(grid);
    // Mode is 0 here, so row 1 is switched off. A link without a condition opens all the same.
    Click(grid, Centre(grid->Cell(1, 0)));
    ASSERT_EQ(w.dialogs.opened.size(), 1u);
    EXPECT_EQ(w.dialogs.opened[0].first, "boostDialog");
    // The description lists b, a, b. The names are compared as a set because their order is not
    // part of the rule, and the size check then excludes duplicates.
    wxArrayString params = wxSplit(w.dialogs.opened[0].second, ',');
    EXPECT_EQ(std::set<wxString>(params.begin(), params.end()), (std::set<wxString>{"a", "b"}));
    EXPECT_EQ(params.size(), 2u) << "each name once";

    Click(grid, Centre(grid->Cell(2, 0)));
    EXPECT_EQ(w.dialogs.opened.size(), 1u) << "a switched-off link opens nothing";

    w.world.groups.editMode = true;
    Click(grid, Centre(grid->Cell(1, 0)));
    // The release follows the press so that neither half of a click in edit mode opens the dialog.
    wxMouseEvent release(wxEVT_LEFT_UP);
    release.SetPosition(Centre(grid->Cell(1, 0)));
    grid->GetEventHandler()->ProcessEvent(release);
    EXPECT_EQ(w.dialogs.opened.size(), 1u) << "no links in edit mode";
    w.world.groups.editMode = false;

    WindowTipper* tip = grid->GetHelpTipper();
    ASSERT_NE(tip, nullptr);
    Click(grid, Centre(grid->Cell(0, 2)));
    EXPECT_TRUE(tip->IsShown());
    EXPECT_EQ(tip->GetText(), "Revolutions per minute");
    Click(grid, Centre(grid->Cell(0, 2)));
    EXPECT_FALSE(tip->IsShown()) << "a second click hides the help";
    // Brings the help up again, so that the next click, on a cell with neither link nor help, has
    // something to hide.
    Click(grid, Centre(grid->Cell(0, 2)));
    Click(grid, Centre(grid->Cell(0, 0)));
    EXPECT_FALSE(tip->IsShown()) << "a click on another cell hides it";
}

TEST(ExpressionGridGauge, ChangeToListsTheOtherGridsAndSwitchesToTheChosenOne)
{
    GridWorld w;
    QuorExpressionGridWidget* grid = w.make("engine");
    ASSERT_NE(grid, nullptr);
    wxMenu menu;
    grid->createWidgetMenu(menu);
    // The inner FindItem turns the label into an id and the outer one turns the id into the item.
    // A missing label gives wxNOT_FOUND and so a null item, caught by the next check.
    wxMenuItem* change = menu.FindItem(menu.FindItem("Change To"));
    ASSERT_NE(change, nullptr);
    ASSERT_NE(change->GetSubMenu(), nullptr);
    wxMenu* grids = change->GetSubMenu();
    // Three grids are described; the one being shown is left out.
    ASSERT_EQ(grids->GetMenuItemCount(), 2u);
    EXPECT_EQ(grids->FindItemByPosition(0)->GetItemLabelText(), "repeats");
    EXPECT_EQ(grids->FindItemByPosition(1)->GetItemLabelText(), "third");

    // The menu is never popped up. Sending the item's id to the gauge works because
    // createWidgetMenu has already bound it there.
    wxCommandEvent choose(wxEVT_MENU, grids->FindItemByPosition(1)->GetId());
    grid->GetEventHandler()->ProcessEvent(choose);
    EXPECT_EQ(grid->m_gaugeProperties.m_symbolName, "third");
    ASSERT_FALSE(w.world.groups.saved.empty());
    EXPECT_EQ(w.world.groups.saved.back(), std::make_pair(wxString("symbol"), wxString("third")));
    EXPECT_EQ(grid->GetRowCount(), 1u);
    EXPECT_EQ(grid->GetSize(), wxSize(grid->GetMinWidth(), grid->GetMinHeight()));
    EXPECT_EQ(Registered(w.world, "rpm"), 0u) << "the old names left the realtime manager";
    EXPECT_TRUE(w.world.rt.isRequireChanged());
    w.world.feed({{"coolant", 42}});
    // "coolant" is used by the old grid and the new one, so a switch that forgot to unregister
    // first would leave a count of 2.
    EXPECT_EQ(Registered(w.world, "coolant"), 1u);
    EXPECT_EQ(grid->Cell(0, 0).m_text, "42.0");

    // A second menu reuses the ids it bound before.
    wxMenu again;
    grid->createWidgetMenu(again);
    // The current grid is now "third", so the list consists of the other two and has not grown
    // with the second call.
    EXPECT_EQ(grid->GetMenuGrids().size(), 2u);
}

TEST(ExpressionGridGauge, LooksAsDrawn)
{
    GridWorld w;
    QuorExpressionGridWidget* grid = w.make("engine", wxRect(0, 0, 360, 110));
    ASSERT_NE(grid, nullptr);
    // Mode 6 makes all the conditions in "engine" true, so the picture covers the enabled row, the
    // replaced text, the conditional colours and the active link together.
    w.setMode(6);
    grid->update();
    w.world.feed({{"rpm", 3456}, {"map", 101}, {"coolant", 50}});
    EXPECT_TRUE(golden::MatchesGolden(Paint(grid), "expression-grid", {40, 400}));
}
