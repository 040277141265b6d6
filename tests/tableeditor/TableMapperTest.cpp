// The table mapper in a real frame over the real configuration manager: bin checks with their messages
// (answered in the message box), nothing applied on a refused bin, resampling onto moved bins, and no
// rounding or resampling when the user moved nothing.
#include "widgets/table/TableMapper.h"
#include "comm/packets/VEZADescriptor.h"
#include "data/STDataMgr.h"
#include "tests/data/ModelFixtures.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
// After the message-dialog base it derives from.
#include <wx/generic/msgdlgg.h>

#include <wx/textctrl.h>

#include <vector>

namespace {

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
    TableMapperTest() : edited(symbols.table, &layout), device(symbols.table, &layout)
    {
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        // y: four rpm bins of 100 per count; x: four load bins of 0.5 per count; one 4 x 4 table.
        Symbol& rpm = symbols.array("rpm_r", 1, 0, 4, 1);
        rpm.setFormat(100, 0, 200, 8000, 0);
        Symbol& load = symbols.array("load_k", 1, 4, 4, 1);
        load.setFormat(0.5, 0, 0, 120, 1);
        symbols.array("ve", 1, 8, 4, 4).setFormat(1, 0, 0, 255, 0);
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        setRaw({5, 10, 20, 40}, {21, 40, 80, 160});
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                edited.getRawBuffer(1)[8 + r * 4 + c] = static_cast<unsigned char>(10 * r + c);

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
    std::vector<unsigned char> page() const
    {
        auto* self = const_cast<TableMapperTest*>(this);
        return std::vector<unsigned char>(self->edited.getRawBuffer(1), self->edited.getRawBuffer(1) + 24);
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
    EXPECT_EQ(mapper->GetXEditor()->GetNewFields()[1]->GetValue(), "20");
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
    // 10.5 shows as a whole number; writing it back would round it.
    const std::vector<unsigned char> before = page();
    ASSERT_EQ(mapper->GetXEditor()->GetOldFields()[0]->GetValue(), wxString::Format("%.0f", 10.5));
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

} // namespace
