// The table mapper in a real frame over the real configuration manager: bin checks with their messages
// (answered in the message box), nothing applied on a refused bin, resampling onto moved bins, no
// rounding or resampling when the user moved nothing, and bins shown at their digits but held, typed and
// resampled as the ECU holds them.
#include "widgets/table/TableMapper.h"
#include "comm/packets/VEZADescriptor.h"
#include "data/STDataMgr.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
// After the message-dialog base it derives from.
#include <wx/generic/msgdlgg.h>

#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

/// The x axis the mapper edits: its field and the ECU's raw numbers of its four bins.
struct XAxis
{
    const char* what;
    double scale;
    double hi;
    int digits;
    bool isFloat;
    std::vector<double> raws;
    /// Declared as a description declares an axis, with its one row ("[4x1]").
    bool withRow = false;
};

/// Load bins of 0.5 a count shown with one digit.
const XAxis LoadAxis{"load, 0.5 a count", 0.5, 120, 1, false, {21, 40, 80, 160}};
/// A throttle axis of 0.392 a count shown in whole numbers: no bin's value shows to its digits.
const XAxis ThrottleAxis{"throttle, 0.392 a count", 0.392, 100, 0, false, {40, 50, 100, 200}};
/// A float axis shown with one digit; two of its bins have more.
const XAxis FloatAxis{"float", 1, 120, 1, true, {10.125, 20.5, 40.0625, 80}};
const XAxis LoadAxisWithRow{"load, declared with its row", 0.5, 120, 1, false, {21, 40, 80, 160}, true};

/// Answers the next mapper message box with OK and keeps its title and text.
struct MessageAnswer
{
    wxString title;
    wxString message;
    int answered = 0;

    void arm(int tries = 200)
    {
        wxTheApp->CallAfter([this, tries] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* box = dynamic_cast<wxGenericMessageDialog*>(window); box && box->IsModal())
                {
                    title = box->GetTitle();
                    message = box->GetMessage();
                    ++answered;
                    box->EndModal(wxID_OK);
                    return;
                }
            if (tries > 0)
                arm(tries - 1);
        });
    }
};

class TableMapperTest : public ::testing::Test
{
protected:
    explicit TableMapperTest(const XAxis& x = LoadAxis)
        : xAxis(x), binBytes(x.isFloat ? 4 : 1), cellsAt(4 + 4 * binBytes), edited(symbols.table, &layout),
          device(symbols.table, &layout)
    {
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        // y: four rpm bins of 100 per count; x: four bins of the axis given; one 4 x 4 table after them.
        Symbol& rpm = symbols.array("rpm_r", 1, 0, 4, 1);
        rpm.setFormat(100, 0, 200, 8000, 0);
        Symbol& load = symbols.array("load_k", 1, 4, 4, 1);
        load.setType(false, binBytes, x.isFloat);
        if (x.withRow)
            load.setArray(true, 2, 4, 1);
        load.setFormat(x.scale, 0, 0, x.hi, x.digits);
        symbols.array("ve", 1, cellsAt, 4, 4).setFormat(1, 0, 0, 255, 0);
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        setRaw({5, 10, 20, 40}, {});
        for (size_t i = 0; i < x.raws.size(); ++i)
            setXRaw(i, x.raws[i]);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                edited.getRawBuffer(1)[cellsAt + r * 4 + c] = static_cast<unsigned char>(10 * r + c);

        desc.name = "ve mapper";
        desc.ySymbol = "rpm_r";
        desc.yCaption = "Y";
        desc.xSymbol = "load_k";
        desc.xCaption = "X";
        desc.tables.Add("ve");
        desc.tables.Add("unknown");
        frame = new wxFrame(nullptr, wxID_ANY, "mapper", wxPoint(0, 0), wxSize(500, 400));
        mapper = new TableMapper(frame, desc, &mgr, &symbols.table);
        frame->Show();
        mapper->updateData(true);
    }
    ~TableMapperTest() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
        deliverPendingEvents();
    }

    void setRaw(std::vector<int> const& y, std::vector<int> const& x)
    {
        for (size_t i = 0; i < y.size(); ++i)
            edited.getRawBuffer(1)[i] = static_cast<unsigned char>(y[i]);
        for (size_t i = 0; i < x.size(); ++i)
            edited.getRawBuffer(1)[4 + i] = static_cast<unsigned char>(x[i]);
    }
    /// An x bin's bytes as the ECU keeps them: a float most significant byte first.
    std::vector<unsigned char> xBytes(double raw) const
    {
        if (!xAxis.isFloat)
            return {static_cast<unsigned char>(raw)};
        const float single = static_cast<float>(raw);
        uint32_t bits = 0;
        std::memcpy(&bits, &single, sizeof bits);
        return {static_cast<unsigned char>(bits >> 24), static_cast<unsigned char>(bits >> 16),
                static_cast<unsigned char>(bits >> 8), static_cast<unsigned char>(bits)};
    }
    void setXRaw(size_t bin, double raw)
    {
        const std::vector<unsigned char> bytes = xBytes(raw);
        std::copy(bytes.begin(), bytes.end(), edited.getRawBuffer(1) + 4 + bin * bytes.size());
    }
    std::vector<unsigned char> page() const
    {
        auto* self = const_cast<TableMapperTest*>(this);
        return std::vector<unsigned char>(self->edited.getRawBuffer(1),
                                          self->edited.getRawBuffer(1) + cellsAt + 16);
    }
    static void type(STArrayViewerPanel* editor, std::vector<wxString> const& texts)
    {
        for (size_t i = 0; i < texts.size(); ++i)
            editor->GetNewFields()[i]->ChangeValue(texts[i]);
    }
    /// Runs Remap; a message box, when one comes, is answered.
    void remap(MessageAnswer& answer)
    {
        answer.arm();
        mapper->remap();
        deliverPendingEvents();
    }

    const XAxis xAxis;
    const int binBytes;
    const int cellsAt;
    VEZADescriptor layout;
    Symbols symbols;
    STDataModelSerial edited;
    STDataModelSerial device;
    STDataMgrFacade mgr;
    TblMapDesc desc;
    wxFrame* frame;
    TableMapper* mapper;
};

TEST_F(TableMapperTest, ShowsBothAxesAndOnlyTheTablesTheDescriptionKnows)
{
    ASSERT_EQ(mapper->getViewers().size(), 3u);
    EXPECT_EQ(mapper->GetTableNames(), "ve");
    EXPECT_EQ(mapper->getViewers()[2]->toString(), "STMapperViewer - ve");
    std::vector<wxString> oldY;
    for (wxTextCtrl* field : mapper->GetYEditor()->GetOldFields())
    {
        EXPECT_FALSE(field->IsEnabled());
        oldY.push_back(field->GetValue());
    }
    EXPECT_EQ(oldY, (std::vector<wxString>{"500", "1000", "2000", "4000"}));
    EXPECT_EQ(mapper->GetXEditor()->GetNewFields()[1]->GetValue(), "20.0");
}

struct RefusedCase
{
    std::vector<wxString> y;
    std::vector<wxString> x;
    wxString message;
    bool onY;
    int field;
};

class TableMapperRefused : public TableMapperTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(TableMapperRefused, ReportsTheFirstBadBinAndAppliesNothing)
{
    const RefusedCase& c = GetParam();
    const std::vector<unsigned char> before = page();
    type(mapper->GetYEditor(), c.y);
    type(mapper->GetXEditor(), c.x);
    MessageAnswer answer;
    remap(answer);
    ASSERT_EQ(answer.answered, 1);
    EXPECT_EQ(answer.title, "TableMapper Error");
    EXPECT_EQ(answer.message, c.message);
    EXPECT_EQ(page(), before);
    STArrayViewerPanel* editor = c.onY ? mapper->GetYEditor() : mapper->GetXEditor();
    EXPECT_EQ(editor->GetNewFields()[c.field]->GetValue(), editor->GetOldFields()[c.field]->GetValue());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableMapperRefused,
    ::testing::Values(
        RefusedCase{
            {"100", "1000", "2000", "4000"}, {}, "Value( 100 ) is less than minimum( 200 )!!!", true, 0},
        RefusedCase{
            {"500", "1000", "2000", "9000"}, {}, "Value( 9000 ) is greater than maximum( 8000 )!!!", true, 3},
        RefusedCase{
            {"500", "3000", "2500", "4000"}, {}, "Value( 3000 ) is greater than next( 2500 )!!!", true, 1},
        // The y axis is checked first; its error leaves a bad x axis unreported.
        RefusedCase{{"500", "", "2000", "4000"}, {"50", "20", "40", "80"}, "Value is empty!!!", true, 1},
        RefusedCase{{"500", "1000", "2000", "4000"},
                    {"10", "abc", "40", "80"},
                    "Value( abc ) is not a number!!!",
                    false,
                    1},
        RefusedCase{
            {}, {"10", "20", "40", "130"}, "Value( 130 ) is greater than maximum( 120 )!!!", false, 3}));

TEST_F(TableMapperTest, MovedBinsResampleTheTableAndTheEditorsShowTheNewBins)
{
    // Equal neighbours pass.
    type(mapper->GetYEditor(), {"500", "1000", "1000", "2000"});
    MessageAnswer answer;
    remap(answer);
    EXPECT_EQ(answer.answered, 0) << answer.message;
    const std::vector<unsigned char> after = page();
    EXPECT_EQ(std::vector<int>(after.begin(), after.begin() + 4), (std::vector<int>{5, 10, 10, 20}));
    // Row 2 now sits at 1000 rpm (old row 1), row 3 at 2000 rpm (old row 2).
    EXPECT_EQ(after[8 + 2 * 4 + 1], 11);
    EXPECT_EQ(after[8 + 3 * 4 + 3], 23);
    // The reload shows the new bins in both fields.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(mapper->GetYEditor()->GetOldFields()[i]->GetValue(),
                  mapper->GetYEditor()->GetNewFields()[i]->GetValue());
    EXPECT_EQ(mapper->GetYEditor()->GetOldFields()[2]->GetValue(), "1000");
}

TEST_F(TableMapperTest, RemapsWithoutEditsChangeNothingAndUntouchedBinsKeepTheirExactValue)
{
    const std::vector<unsigned char> before = page();
    ASSERT_EQ(mapper->GetXEditor()->GetOldFields()[0]->GetValue(), "10.5");
    MessageAnswer answer;
    remap(answer);
    remap(answer);
    EXPECT_EQ(answer.answered, 0);
    EXPECT_EQ(page(), before);

    // Moving one x bin writes that bin only; the others keep their half counts.
    type(mapper->GetXEditor(), {"", "", "", "90"});
    for (size_t i = 0; i < 3; ++i)
        mapper->GetXEditor()->GetNewFields()[i]->ChangeValue(
            mapper->GetXEditor()->GetOldFields()[i]->GetValue());
    remap(answer);
    EXPECT_EQ(answer.answered, 0) << answer.message;
    const std::vector<unsigned char> after = page();
    EXPECT_EQ(std::vector<int>(after.begin() + 4, after.begin() + 8), (std::vector<int>{21, 40, 80, 180}));
}

// Each bin's old field shows it at the description's digits and its value box holds it whole where those
// cannot show it (that bin is marked); a Remap with nothing typed writes nothing, bit for bit.
class TableMapperBins : public TableMapperTest, public ::testing::WithParamInterface<int>
{
protected:
    TableMapperBins() : TableMapperTest(*Axes[GetParam()]) {}
    static constexpr const XAxis* Axes[] = {&LoadAxis, &ThrottleAxis, &FloatAxis, &LoadAxisWithRow};
};

TEST_P(TableMapperBins, ShowAtTheirDigitsAndWholeInTheValueBoxWhereTheDigitsCannot)
{
    const struct
    {
        std::vector<wxString> old, boxes;
        std::vector<bool> cut;
    } expected[] = {
        {{"10.5", "20.0", "40.0", "80.0"}, {"10.5", "20.0", "40.0", "80.0"}, {false, false, false, false}},
        {{"16", "20", "39", "78"}, {"15.68", "19.6", "39.2", "78.4"}, {true, true, true, true}},
        {{"10.1", "20.5", "40.1", "80.0"}, {"10.125", "20.5", "40.0625", "80.0"}, {true, false, true, false}},
        {{"10.5", "20.0", "40.0", "80.0"}, {"10.5", "20.0", "40.0", "80.0"}, {false, false, false, false}},
    };
    const auto& want = expected[GetParam()];
    SCOPED_TRACE(xAxis.what);
    STArrayViewerPanel* editor = mapper->GetXEditor();
    ASSERT_TRUE(editor->IsVector());
    ASSERT_EQ(editor->GetNewFields().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(editor->GetOldFields()[i]->GetValue(), want.old[i]) << i;
        EXPECT_EQ(editor->GetNewFields()[i]->GetValue(), want.boxes[i]) << i;
        EXPECT_EQ(editor->IsBinCut(i), want.cut[i]) << i;
        EXPECT_EQ(editor->GetNewFields()[i]->GetToolTipText().empty(), !want.cut[i]) << i;
    }
    QuorMatrix<double> bins(0.0);
    editor->getNewValues(bins);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(bins.get(0, i), xAxis.scale * xAxis.raws[i]) << i;

    const std::vector<unsigned char> before = page();
    MessageAnswer answer;
    remap(answer);
    EXPECT_EQ(answer.answered, 0) << answer.message;
    EXPECT_EQ(page(), before);
}

INSTANTIATE_TEST_SUITE_P(Axes, TableMapperBins, ::testing::Values(0, 1, 2, 3));

struct TypedBinCase
{
    const XAxis* axis;
    size_t bin;
    const char* typed;
    double held;       ///< the raw number the ECU is to hold of the typed bin
    const char* box;   ///< the value box after Remap
    const char* shown; ///< the old field after Remap
    int firstRowCell;  ///< the moved column's cell of row 0 resampled onto the held bin
};

class TableMapperTyped : public TableMapperTest, public ::testing::WithParamInterface<TypedBinCase>
{
protected:
    TableMapperTyped() : TableMapperTest(*GetParam().axis) {}
};

// Types through the display's keyboard into the real value box (its validator sees every key): the bin
// reaches the edited copy at the field's step, the cells are resampled onto that bin, and the untouched
// bins keep their bytes though their digits cannot show them.
TEST_P(TableMapperTyped, PointerTypedBinReachesTheModelAtTheFieldsStep)
{
    DisplayInputLock turn;
    const TypedBinCase& c = GetParam();
    SCOPED_TRACE(c.axis->what);
    // Columns far apart, so that a bin off its step moves a resampled cell by a count or more.
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
            edited.getRawBuffer(1)[cellsAt + r * 4 + col] = static_cast<unsigned char>(80 * col + r);
    mapper->updateData(true);
    std::vector<unsigned char> expected = page();

    wxTextCtrl* box = mapper->GetXEditor()->GetNewFields()[c.bin];
    frame->Raise();
    box->SetFocus();
    ASSERT_TRUE(runEventLoopUntil([&] { return box->HasFocus(); }, 20000));
    box->SelectAll();
    wxUIActionSimulator sim;
    sim.Text(c.typed);
    EXPECT_TRUE(runEventLoopUntil([&] { return box->GetValue() == c.typed; }, 20000)) << box->GetValue();
    // Tab moves on: the box keeps the digits typed, the next one the bin it was given.
    wxTextCtrl* next = mapper->GetXEditor()->GetNewFields()[c.bin + 1];
    sim.Char(WXK_TAB);
    ASSERT_TRUE(runEventLoopUntil([&] { return next->HasFocus(); }, 20000));
    EXPECT_EQ(box->GetValue(), c.typed);

    MessageAnswer answer;
    remap(answer);
    EXPECT_EQ(answer.answered, 0) << answer.message;
    EXPECT_EQ(box->GetValue(), c.box);
    EXPECT_EQ(mapper->GetXEditor()->GetOldFields()[c.bin]->GetValue(), c.shown);
    EXPECT_TRUE(mapper->GetXEditor()->IsBinCut(c.bin));

    // The typed bin's bytes as the ECU keeps them, written by hand; the rest of the axis as it was.
    const std::vector<unsigned char> bin = xBytes(c.held);
    std::copy(bin.begin(), bin.end(), expected.begin() + 4 + long(c.bin * bin.size()));
    for (int r = 0; r < 4; ++r)
        expected[size_t(cellsAt + r * 4) + c.bin] = static_cast<unsigned char>(c.firstRowCell + r);
    EXPECT_EQ(page(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Axes, TableMapperTyped,
    ::testing::Values(
        // 18.5 is raw 47.19: the ECU holds raw 47, 18.424, which sits 0.7 of the way from 15.68 to 19.6.
        TypedBinCase{&ThrottleAxis, 1, "18.5", 47, "18.424", "18", 56},
        // A float holds what is typed, past its one digit: 12.125 is 2/10.375 of the way to 20.5.
        TypedBinCase{&FloatAxis, 0, "12.125", 12.125, "12.125", "12.1", 15}));

} // namespace
