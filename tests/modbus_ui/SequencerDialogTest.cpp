// The sequencer window: its pages from the mode files, "ON" as two page writes, and the lamps following
// the realtime step.
#include "modbus/ui/SequencerDialog.h"
#include "data/QuorCommand.h"
#include "modbus/ui/SimpleLED.h"
#include "tests/modbus_ui/ModbusDeviceLink.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/notebook.h>
#include <wx/stattext.h>

namespace {
// Keeps the page writes as plain numbers, because each command is destroyed when request()
// returns. Commands of other kinds are dropped unrecorded.
struct RecordingSink : CommandRequestBase
{
    void request(std::unique_ptr<QuorCommand> command) override
    {
        if (auto* write = dynamic_cast<WritePageCommand*>(command.get()))
            writes.push_back({write->page, write->offset, write->value});
    }
    struct Write
    {
        unsigned page, offset, value;
        bool operator==(const Write& o) const
        {
            return page == o.page && offset == o.offset && value == o.value;
        }
    };
    std::vector<Write> writes;
};

bool lit(SimpleLED* lamp)
{
    return lamp->colour() == *wxGREEN;
}

// Page indices follow the tabs from 0: setseq.txt fills page 0 with two steps, seq-open.txt page 1
// with one, seq-clos.txt page 2 with five. Pages 3 and 4 get no file.
class Sequencer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        temp.write("setseq.txt", "[fill]\n# a comment\n\n[drain]\n");
        temp.write("seq-open.txt", "[one]\n");
        temp.write("seq-clos.txt", "[a]\n[b]\n[c]\n[d]\n[e]\n");
        // The files have to be in place by now, since the tests read the steps straight after
        // construction.
        window = new SequencerDialog(nullptr, nullptr, &sink, temp.file("") + "/");
    }
    // Runs before the fixture's members are destroyed, so the window never outlives the sink it
    // points to.
    void TearDown() override { delete window; }
    SequencerModePanel* mode(int index) const { return window->panel()->modes()[static_cast<size_t>(index)]; }
    void realtime(double step)
    {
        DoubleHash values;
        values["seq_processIdx"] = step;
        window->panel()->refresh(&values);
    }
    // Hands the event straight to the page's handler, so the page need not be the selected tab.
    void pressOn(int modeIndex, size_t step)
    {
        wxCommandEvent event(wxEVT_BUTTON, mode(modeIndex)->buttonId(step));
        mode(modeIndex)->GetEventHandler()->ProcessEvent(event);
    }

    TempDir temp;
    RecordingSink sink;
    SequencerDialog* window = nullptr;
};
} // namespace

TEST_F(Sequencer, FivePagesWithTheStepsOfTheirFiles)
{
    wxNotebook* book = window->panel()->notebook();
    ASSERT_EQ(book->GetPageCount(), 5u);
    const char* labels[] = {"NORMAL", "OPEN", "CLOSE", "SENSORS", "PID"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(book->GetPageText(i), labels[i]);
    // Four lines give two steps: the comment and the blank line don't count.
    ASSERT_EQ(mode(0)->stepCount(), 2u);
    EXPECT_EQ(mode(0)->name(0)->GetLabel(), "fill");
    EXPECT_EQ(mode(0)->name(1)->GetLabel(), "drain");
    EXPECT_EQ(mode(3)->stepCount(), 0u) << "a missing file gives a page without steps";
}

TEST_F(Sequencer, OnWritesTheModeAndTheStepIntoPage10AndLightsTheStep)
{
    pressOn(2, 2);
    EXPECT_EQ(sink.writes, (std::vector<RecordingSink::Write>{{10, 0, 2}, {10, 1, 2}}));
    EXPECT_TRUE(lit(mode(2)->lamp(2)));
}

TEST_F(Sequencer, TheRealtimeStepMovesTheLampOfEveryPageThatHasIt)
{
    // The fraction is cut, not rounded: 1.9 is step 1. Rounded to 2, it would lie outside page 0,
    // whose last step is 1.
    realtime(1.9);
    EXPECT_TRUE(lit(mode(0)->lamp(1)));
    EXPECT_TRUE(lit(mode(2)->lamp(1)));
    EXPECT_FALSE(lit(mode(1)->lamp(0))) << "a page with one step ignores step 1";

    // The repeated 0 checks that an unchanged step leaves its lamp lit.
    realtime(0);
    realtime(0);
    EXPECT_TRUE(lit(mode(2)->lamp(0)));
    EXPECT_FALSE(lit(mode(2)->lamp(1)));
    realtime(3);
    EXPECT_FALSE(lit(mode(2)->lamp(0)));
    EXPECT_TRUE(lit(mode(2)->lamp(3)));
    realtime(-1);
    realtime(1e12);
    EXPECT_TRUE(lit(mode(2)->lamp(3))) << "indices outside the steps change nothing";

    // Lamp 4 was lit by the button, and steps 1 and 2 don't touch it, so lamps 4 and 2 end up lit
    // together.
    pressOn(2, 4);
    realtime(1);
    realtime(2);
    EXPECT_TRUE(lit(mode(2)->lamp(4))) << "a lamp lit by ON stays until the realtime step passes it";

    // Values without the step's key must leave the lamps alone; a missing key taken as 0 would
    // move the light to step 0.
    DoubleHash none;
    window->panel()->refresh(&none);
    EXPECT_TRUE(lit(mode(2)->lamp(2)));
}

TEST(SequencerOverModbus, OnOfStep2OnTheClosePageWritesOneRegisterOfPage10)
{
    // Here the real controller takes the sink's place and joins the two byte writes: page 10 is
    // 0x0A, offsets 0 and 1 form register 0x0A00, and the bytes 2 and 2 make 0x0202.
    ModbusDeviceLink link(1);
    ASSERT_TRUE(link.connect()) << "the drive never answered a poll";
    TempDir folder;
    folder.write("seq-clos.txt", "[a]\n[b]\n[c]\n");
    auto* window = new SequencerDialog(nullptr, nullptr, link.controller.get(), folder.file("") + "/");
    SequencerModePanel* close = window->panel()->modes()[2];
    wxCommandEvent event(wxEVT_BUTTON, close->buttonId(2));
    close->GetEventHandler()->ProcessEvent(event);
    // The write reaches the drive only after the press has returned, so the event loop has to run
    // meanwhile.
    EXPECT_TRUE(runEventLoopUntil([&] { return !link.drive.writes().empty(); }, 10000));
    ASSERT_EQ(link.drive.writes().size(), 1u);
    EXPECT_EQ(link.drive.writes()[0].address, 0x0A00);
    EXPECT_EQ(link.drive.writes()[0].value, 0x0202) << "mode 2 in the high byte, step 2 in the low one";
    delete window;
}
