// The program's event classes: code texts, defaults, registration by name, routing by id, and clones
// that cross from a worker to the GUI thread sharing nothing but the atomically counted byte blocks.
#include "common/DeviceEvents.h"
#include "common/EditorEvents.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/LinkStateEvents.h"
#include "tests/support/CloneAcrossThreads.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {
// One row of a code-to-text table. The code is a plain int rather than an enum value, so a row can
// also hold numbers outside the enum, such as -1, and pin the fallback text.
struct CodeText
{
    int code;
    const char* text;
};

// Runs toText on the rows in turn. EXPECT lets the loop go on after a mismatch, so one run shows
// all the wrong texts, and the streamed code tells which row failed, since the rows share one
// source line.
void expectTable(const std::vector<CodeText>& table, const std::function<wxString(int)>& toText)
{
    for (const CodeText& row : table)
        EXPECT_EQ(toText(row.code), row.text) << "code " << row.code;
}

// Builds a fresh map with a single entry. Handing the result to SetValues replaces the whole bag
// instead of editing an entry in place, which is what the clone tests need when they change an
// event after setting it up.
wxVariantHash bagOf(const wxString& name, const wxVariant& value)
{
    wxVariantHash bag;
    bag[name] = value;
    return bag;
}

// Moves the values into a shared vector that is const, so no holder can write to it. With constant
// bytes and the atomic count of shared_ptr, two threads can hold the same block without a lock.
SharedBytes bytes(std::vector<unsigned char> values)
{
    return std::make_shared<const std::vector<unsigned char>>(std::move(values));
}
} // namespace

TEST(EventTexts, CommunicationEventCodes)
{
    // Codes 0 to 4 have their own text. The rows 5, 6, 7 and -1 check both sides of that range, so
    // adding a sixth code means changing the first INVALID row here.
    expectTable({{0, "CANNOT_OPEN_PORT"},
                 {1, "COMMUNICATION_ERROR"},
                 {2, "TIMEOUT"},
                 {3, "PORT_CLOSED"},
                 {4, "REMOVE_USB"},
                 {5, "INVALID"},
                 {6, "INVALID"},
                 {7, "INVALID"},
                 {-1, "INVALID"}},
                [](int code) { return CommunicationEvent(code).toString(); });
}

TEST(EventTexts, TriggerFrameReaderAndWriterCodesKeepTheirOwnWording)
{
    // The reader and the writer number their results differently: 3 is OK here but a short
    // response for the writer, whose OK is 2. Codes must therefore not be passed from one class to
    // the other.
    expectTable({{0, "Unknown"},
                 {1, "Reading progress..."},
                 {2, "Timeout"},
                 {3, "OK"},
                 {4, "Short response"},
                 {5, "Bad response id"},
                 {6, "Bad length"},
                 {7, "Bad address"},
                 {8, "Unknown"},
                 {-1, "Unknown"}},
                [](int code) {
                    // A new event for each row keeps the code of an earlier row from hiding a
                    // setter that does nothing.
                    TriggerFrameReaderEvent event;
                    event.SetResponseCode(code);
                    return event.getResponseCodeAsString();
                });
    // Here 0 means a write in progress, while 0 in the reader's table falls to its unknown text.
    // The writer also has one more named code, 7, so its fallback rows start at 8.
    expectTable({{0, "Write in progress"},
                 {1, "Timed out"},
                 {2, "OK"},
                 {3, "Short response"},
                 {4, "Bad response ID"},
                 {5, "Bad response length"},
                 {6, "Bad address"},
                 {7, "The connection to the ECU was lost"},
                 {8, "Unkown error"},
                 {-1, "Unkown error"}},
                [](int code) {
                    TriggerFrameWriterEvent event;
                    event.SetResponseCode(code);
                    return event.getResponseCodeAsString();
                });
}

TEST(EventTexts, TriggerFrameSDCardResponses)
{
    // The text depends on up to three inputs: the response picks the wording, and some responses
    // add the block number or the ECU state to it.
    struct Case
    {
        int response;
        unsigned int block;
        int ecuState;
        const char* text;
    };
    // Responses 2 and 3 append the block number with no space between, so response 2 with block 12
    // gives "Block read12". Response 4 appends the state text instead; states outside 0 to 5 add
    // nothing and leave the bare "Status: " with its trailing space. Responses outside 0 to 6 give
    // an empty string.
    const Case cases[] = {
        {0, 0, 0, "Command OK"},
        {1, 0, 0, "Other command in progress!"},
        {2, 12, 0, "Block read12"},
        {3, 7, 0, "CRC error7"},
        {4, 0, 0, "Status:  unknown"},
        {4, 0, 1, "Status:  disabled"},
        {4, 0, 2, "Status:  running"},
        {4, 0, 3, "Status:  not running"},
        {4, 0, 4, "Status:  starting"},
        {4, 0, 5, "Status:  not started"},
        {4, 0, 6, "Status: "},
        {4, 0, -1, "Status: "},
        {5, 0, 0, "Erasing"},
        {6, 0, 0, "Response error"},
        {9, 0, 0, ""},
        {-1, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        TriggerFrameSDCardEvent event;
        event.setResponse(c.response);
        event.setBlockNumber(c.block);
        event.setECUState(c.ecuState);
        // The state is streamed beside the response because the rows for response 4 differ in
        // nothing else.
        EXPECT_EQ(event.toString(), c.text) << c.response << "/" << c.ecuState;
    }
}

TEST(EventTexts, SDCardTypes)
{
    // The texts follow the numeric order of the types, so inserting a type in the middle of the
    // enum shifts the later rows and fails here. The last named type is 25; 26 and -1 lie just
    // outside.
    expectTable({{0, "TIMEOUT"},
                 {1, "SEARCHING_PROGRESS"},
                 {2, "SEARCHING_FINISHED"},
                 {3, "DOWNLOADING_START"},
                 {4, "DOWNLOADING_PROGRESS"},
                 {5, "DOWNLOADING_FINISHED"},
                 {6, "SUMMARY_START"},
                 {7, "SUMMARY_PROGRESS"},
                 {8, "SUMMARY_FINISHED"},
                 {9, "INTERRUPTED"},
                 {10, "COMM_FAILED"},
                 {11, "STARTLOG_FAILED"},
                 {12, "STARTLOG_WAITING"},
                 {13, "LOGGING_STARTED"},
                 {14, "LOGGING_ALREADYRUNNING"},
                 {15, "STOPLOG_FAILED"},
                 {16, "LOGGING_STOPPED"},
                 {17, "ERASE_WAITING"},
                 {18, "ERASE_NOTEMPTY"},
                 {19, "ERASE_SUCCESS"},
                 {20, "ERASE_FAILED"},
                 {21, "MSx_FAILED"},
                 {22, "FIRMWARE_VERSION"},
                 {23, "STATUS_RUNNING"},
                 {24, "STATUS_NOTRUNNING"},
                 {25, "FAIL_CHK_CARD"},
                 {26, "NOT SET"},
                 {-1, "NOT SET"}},
                [](int type) {
                    SDCardEvent event;
                    // The event keeps its type unsigned, so the cast turns -1 into the largest
                    // unsigned value. That must end in the "NOT SET" fallback just as 26 does.
                    event.SetType(static_cast<unsigned int>(type));
                    return event.toString();
                });
    // The static function gives the same name without an event, for callers that hold just the
    // number.
    EXPECT_EQ(SDCardEvent::typeAsString(SDCardEvent::FAIL_CHK_CARD), "FAIL_CHK_CARD");
}

TEST(EventTexts, FirmwareUploadAndVerifyStates)
{
    // The table is kept in a variable because it is run twice, once per way of asking for the
    // text. Its negative row is -2 rather than the usual -1, because ToString gives -1 a meaning
    // of its own.
    const std::vector<CodeText> upload = {{0, "unknown"},
                                          {1, "UPLOADING_STARTED"},
                                          {2, "ERASING_PAGES_STARTED"},
                                          {3, "ERASING_PAGES"},
                                          {4, "ERASING_PAGES_SUCCEEDED"},
                                          {5, "ERASING_PAGES_FAILED"},
                                          {6, "UPLOADING_PAGES_STARTED"},
                                          {7, "PAGE_UPLOADED"},
                                          {8, "UPLOADING_PAGES_SUCCEEDED"},
                                          {9, "UPLOADING_PAGES_FAILED"},
                                          {10, "DISCONNECTED"},
                                          {11, "unknown"},
                                          {-2, "unknown"}};
    // The state is passed as the argument here, so the event's own id, left at its default of 0,
    // must not affect the answer. State 3, for example, gives "ERASING_PAGES" from an event with
    // id 0.
    expectTable(upload, [](int state) { return FirmwareUploadEvent().ToString(state); });
    // -1 names the event's own id.
    expectTable(upload, [](int state) {
        // The state now travels through the constructor and is read back from the id. The lambda
        // answers the -2 row itself without building an event, so this pass exercises states 0 to
        // 11.
        return state == -2 ? wxString("unknown") : FirmwareUploadEvent(state).ToString(-1);
    });

    // ToString takes no argument in this class and reads the state given to the constructor. No
    // value is reserved, so -1 can serve as a plain out-of-range row.
    expectTable({{0, "unknown"},
                 {1, "VERIFYING_STARTED"},
                 {2, "PAGE_VERIFIED"},
                 {3, "PAGE_VERIFIED_AND_PATCHED"},
                 {4, "FAILED"},
                 {5, "SUCCEEDED"},
                 {6, "DISCONNECTED"},
                 {7, "unknown"},
                 {-1, "unknown"}},
                [](int state) { return FirmwareVerifyEvent(state).ToString(); });
}

TEST(EventTexts, DeviceControllerCodes)
{
    // A free function does the conversion, so it is passed as it is, with no event object around
    // it. Codes 25 and -1 share one text, which means the undefined text does not tell which
    // number came in.
    expectTable({{0, "QDC_EVENT_DEVICE_FOUND"},
                 {1, "QDC_EVENT_DEVICE_NOT_FOUND"},
                 {2, "QDC_EVENT_DEVICE_CHECKING_PASSWORD"},
                 {3, "QDC_EVENT_DEVICE_PROTECTED"},
                 {4, "QDC_EVENT_DEVICE_NOT_PROTECTED"},
                 {5, "QDC_EVENT_DEVICE_FIRMWAREINFO_FETCHING"},
                 {6, "QDC_EVENT_DEVICE_FIRMWAREINFO_FETCHED"},
                 {7, "QDC_EVENT_DEVICE_PARSING_CONFIG_FILES"},
                 {8, "QDC_EVENT_DEVICE_FIRMWAREDATA_SYNCING"},
                 {9, "QDC_EVENT_DEVICE_PAGE_SYNCED"},
                 {10, "QDC_EVENT_DEVICE_FIRMWAREDATA_SYNCED"},
                 {11, "QDC_EVENT_DEVICE_CONNECTED"},
                 {12, "QDC_EVENT_DEVICE_DISCONNECTED"},
                 {13, "QDC_EVENT_DEVICE_RECONNECTED"},
                 {14, "QDC_EVENT_DEVICE_CANNOT_CONNECT"},
                 {15, "QDC_EVENT_STARTED"},
                 {16, "QDC_EVENT_STOPPED"},
                 {17, "QDC_EVENT_PAGE_SYNCED"},
                 {18, "QDC_EVENT_DEVICE_BAUDRATE_CHANGED"},
                 {19, "QDC_EVENT_CANNOT_OPEN_PORT"},
                 {20, "QDC_EVENT_START_RESUMING"},
                 {21, "QDC_EVENT_RESUMED"},
                 {22, "QDC_EVENT_DEVICE_MODE_CHANGED"},
                 {23, "QDC_EVENT_LEAVING_BOOT_MODE"},
                 {24, "QDC_EVENT_CANNOT_LEAVE_BOOT_MODE"},
                 {25, "QDC_EVENT_UNDEFINED"},
                 {-1, "QDC_EVENT_UNDEFINED"}},
                QuorDeviceControllerEventTypeToString);
}

TEST(EventTexts, EditorAndLinkStateTexts)
{
    // Being const, this event also shows that ToString can be called through a const reference.
    // Row and column start at -1 rather than 0, as 0 would name a real cell; the value is printed
    // with six decimals and the flags as 0 or 1.
    const TableEditorEvent blank;
    EXPECT_EQ(
        blank.ToString(),
        "TableEditorEvent:\n\tname = \n\trow: -1, col: -1, value: 0.000000, readAfterWrite: 0, fast: 0");
    // The arguments are the kind of event, row, column and value. The name and the
    // read-after-write flag have setters of their own, and "fast" is left at its default, so the
    // text below must still end in 0.
    TableEditorEvent named(TableEditorEvent::CELL_CHANGED, 2, 3, 1.5);
    named.SetName("VE");
    named.SetIsReadAfterWrite(true);
    EXPECT_EQ(
        named.ToString(),
        "TableEditorEvent:\n\tname = VE\n\trow: 2, col: 3, value: 1.500000, readAfterWrite: 1, fast: 0");

    // States 1 to 3 have their own texts, and the other rows must all read as not connected. An
    // unexpected state is thus shown as the absence of a link, not as an error.
    expectTable({{1, "ECU connected!"},
                 {2, "ECU in boot mode!"},
                 {3, "ECU in AIM mode!"},
                 {0, "ECU not connected!"},
                 {4, "ECU not connected!"},
                 {-1, "ECU not connected!"}},
                [](int state) {
                    ECUEvent event;
                    event.SetState(state);
                    return event.getStateAsString();
                });

    // The count is set directly here, with no bytes attached, and the kind is left at its default,
    // which prints as UNKNOWN.
    UDPEvent unknown;
    unknown.SetCount(3);
    EXPECT_EQ(unknown.getEventAsString(), "Type = UNKNOWN, received bytes: 3");
    // The reverse case: the kind is set and the count is not, so it must print as 0.
    UDPEvent timeout;
    timeout.SetKind(UDPEvent::UDP_TIMEOUT);
    EXPECT_EQ(timeout.getEventAsString(), "Type = TIMEOUT, received bytes: 0");
}

TEST(EventShape, DefaultsIdsAndFactories)
{
    // Reading the defaults through a const object also checks that these getters are const.
    // Handlers can rely on the values: numbers are zero, the string and map are empty, the variant
    // is null and both client pointers are nullptr.
    const GeneralEvent general;
    EXPECT_EQ(general.GetId(), 0);
    EXPECT_EQ(general.GetEventType(), wxEVT_GENERAL);
    EXPECT_EQ(general.GetInt(), 0);
    EXPECT_TRUE(general.GetString().empty());
    EXPECT_EQ(general.GetDouble(), 0.0);
    EXPECT_TRUE(general.GetVariant().IsNull());
    EXPECT_TRUE(general.GetValues().empty());
    EXPECT_EQ(general.GetClientData(), nullptr);
    EXPECT_EQ(general.GetClientObject(), nullptr);

    // A class name as registered with wxWidgets and the id its default constructor must give.
    struct Made
    {
        const char* name;
        int id;
    };
    // Most of these classes start with id 0, but ProgressEvent and TableEvent start with -1. A
    // handler bound to a fixed id would miss events if a default changed.
    for (const Made& made :
         {Made{"GeneralEvent", 0}, Made{"UpdateViewerEvent", 0}, Made{"ProgressEvent", -1},
          Made{"DownloadingStatusEvent", 0}, Made{"CommunicationEvent", 0},
          Made{"TriggerFrameSDCardEvent", 0}, Made{"SDCardEvent", 0}, Made{"FirmwareUploadEvent", 0},
          Made{"TableEvent", -1}, Made{"QuorGUICommandEvent", 0}, Made{"UDPEvent", 0},
          Made{"EepromRawDataEvent", 0}})
    {
        // Creates the object by looking its name up in the wxWidgets class table, which yields
        // null for a class that was not registered as dynamic. The caller owns the new object,
        // hence the unique_ptr.
        std::unique_ptr<wxObject> object(wxCreateDynamicObject(made.name));
        // ASSERT rather than EXPECT, because the lines below dereference the pointer.
        ASSERT_NE(object, nullptr) << made.name;
        auto* event = wxDynamicCast(object.get(), wxEvent);
        ASSERT_NE(event, nullptr) << made.name;
        EXPECT_EQ(event->GetId(), made.id) << made.name;
        // A class without its own run-time type entry would report the name of its base here.
        // Dynamic casts to it could then not tell the two apart.
        EXPECT_STREQ(event->GetClassInfo()->GetClassName(), wxString(made.name).wc_str());
    }

    // Without data the getters return null rather than an empty block, so handlers must test the
    // pointer before reading through it.
    const SDCardEvent card;
    EXPECT_EQ(card.GetType(), 0u);
    EXPECT_EQ(card.GetData(), nullptr);
    const TriggerFrameSDCardEvent block;
    EXPECT_EQ(block.getBlock(), nullptr);
    EXPECT_EQ(ECUCommEvent(5).GetId(), 5);
    // The constructor argument is the id alone; the state starts as OFFLINE whatever the id is.
    EXPECT_EQ(ECUCommEvent(5).GetState(), ECUCommEvent::OFFLINE);
    EXPECT_EQ(TableEditorEvent(12, -1, -1, 0.0).GetId(), 12);
    // The first argument is the command and the second the event id. The two are separate numbers,
    // so 7 must show up in GetCommand and must not leak into the id.
    const QuorGUICommandEvent command(7, 0);
    EXPECT_EQ(command.GetCommand(), 7);
    EXPECT_EQ(command.GetId(), 0);
    EXPECT_EQ(PagePerformEvent().GetEventType(), wxEVT_PAGE_SHOW);
}

TEST(EventShape, OnlyTableAndMatrixEventsClimbTheWindowHierarchy)
{
    // wxWidgets hands an unhandled event on to the parent window just when its propagation level
    // allows it. Each constructor of these two classes is tried, since one that forgot to raise
    // the level would leave the parent windows without the event.
    EXPECT_TRUE(TableEvent().ShouldPropagate());
    EXPECT_TRUE(TableEvent(TableEvent::TABLE_EVENT_RIGHT_CLICK, 2, 4).ShouldPropagate());
    EXPECT_TRUE(CheckBoxMatrixEvent().ShouldPropagate());
    EXPECT_TRUE(CheckBoxMatrixEvent(1u, 2u, true).ShouldPropagate());
    EXPECT_TRUE(CheckBoxMatrixEvent(1u, false).ShouldPropagate());
    // Events of these two classes stay with the handler they are sent to, so a parent window has
    // to bind to that handler itself to receive them.
    EXPECT_FALSE(GeneralEvent().ShouldPropagate());
    EXPECT_FALSE(TableEditorEvent().ShouldPropagate());

    // The overload is picked by the argument count: row, column and flag mean one cell, row and
    // flag mean a whole row. The u suffixes keep the indexes unsigned, apart from the bool.
    const CheckBoxMatrixEvent cellToggle(1u, 2u, true);
    EXPECT_EQ(cellToggle.GetId(), -1);
    EXPECT_EQ(cellToggle.GetKind(), CheckBoxMatrixEvent::KIND_CELL);
    const CheckBoxMatrixEvent rowSwitch(4u, true);
    EXPECT_EQ(rowSwitch.GetKind(), CheckBoxMatrixEvent::KIND_ROW);
    // A row switch still reports column 0, the same as a cell in the first column. Handlers must
    // look at the kind before they use the column.
    EXPECT_EQ(rowSwitch.GetCol(), 0u);
}

TEST(EventShape, HandlersBoundForOneIdSeeOnlyThatId)
{
    wxEvtHandler handler;
    int forTwelve = 0;
    int forAny = 0;
    // The trailing 12 limits this handler to one id. The second Bind gives no id, which wxWidgets
    // takes as wxID_ANY and matches to all of them.
    handler.Bind(
        wxEVT_GENERAL,
        [&](GeneralEvent& event) {
            ++forTwelve;
            event.Skip();
        },
        12);
    handler.Bind(wxEVT_GENERAL, [&](GeneralEvent& event) {
        ++forAny;
        // Both handlers must skip. wxWidgets tries the handler bound last first and stops at one
        // that does not skip, so without this call the handler for id 12 would not be reached.
        event.Skip();
    });
    // ProcessEvent runs the handlers before it returns, so events on the stack are fine and the
    // counts can be read straight after. Id 0 reaches just the general handler and id 12 reaches
    // both, which gives 1 and 2.
    GeneralEvent zero(0);
    GeneralEvent twelve(12);
    handler.ProcessEvent(zero);
    handler.ProcessEvent(twelve);
    EXPECT_EQ(forTwelve, 1);
    EXPECT_EQ(forAny, 2);
}

namespace {
// A receiver with a static event table and a run-time connection, as window classes declare them.
class TableSink : public wxEvtHandler
{
public:
    // Connects at run time for any id, beside the static table that accepts a single id for
    // another event type. The two routes live in one object, so the test can show that neither
    // blocks the other.
    TableSink() { Connect(wxID_ANY, wxEVT_SDCARD, QuorEventHandler(SDCardEvent, TableSink::OnCard)); }
    ~TableSink() override
    {
        // Disconnect finds the entry by its id, event type and function, so these arguments must
        // match those of the Connect call.
        Disconnect(wxID_ANY, wxEVT_SDCARD, QuorEventHandler(SDCardEvent, TableSink::OnCard));
    }

    // The handlers do not skip, so the event counts as handled and the search ends here. They
    // record what arrived, and the test compares the whole list, which also catches an event
    // delivered twice.
    void OnGeneral(GeneralEvent& event) { generalIds.push_back(event.GetId()); }
    void OnCard(SDCardEvent& event) { cardTypes.push_back(event.GetType()); }

    std::vector<int> generalIds;
    std::vector<unsigned int> cardTypes;

private:
    // Declares the static table members that the macros below the class define; one without the
    // other does not build.
    wxDECLARE_EVENT_TABLE();
};

// Naming wxEvtHandler as the base links this table to its parent's, where the search goes on after
// this one. The entry matches wxEVT_GENERAL with id 4 and nothing else.
wxBEGIN_EVENT_TABLE(TableSink, wxEvtHandler)
    EVT_QUOR(wxEVT_GENERAL, 4, GeneralEvent, TableSink::OnGeneral)
wxEND_EVENT_TABLE()
} // namespace

TEST(EventShape, StaticTablesAndRunTimeConnections)
{
    TableSink sink;
    GeneralEvent four(4);
    GeneralEvent five(5);
    SDCardEvent card;
    card.SetType(SDCardEvent::SEARCHING_FINISHED);
    // The first event matches the table entry, the second has the right type but the wrong id, and
    // the third has the default id 0 and comes in through the wxID_ANY connection. Each list must
    // therefore end with one value, and the 5 must be missing.
    sink.ProcessEvent(four);
    sink.ProcessEvent(five);
    sink.ProcessEvent(card);
    EXPECT_EQ(sink.generalIds, std::vector<int>{4});
    EXPECT_EQ(sink.cardTypes, std::vector<unsigned int>{SDCardEvent::SEARCHING_FINISHED});
}

TEST(EventShape, EachHandledPostShowsItsOwnValues)
{
    // The worker builds, posts and destroys one event after the other while the GUI thread handles the
    // clones: every clone must show the values of its own post.
    wxEvtHandler receiver;
    // A const int with a constant initialiser can be read inside the worker's lambda without being
    // captured.
    const int count = 200;
    // A plain int is enough, because the handler that counts and the condition that reads it both
    // run on the thread of the event loop.
    int handled = 0;
    // Bound before the worker starts, so no post can arrive without a handler and the handler list
    // is not changed while the other thread uses the receiver.
    receiver.Bind(wxEVT_GENERAL, [&](GeneralEvent& event) {
        const int i = event.GetInt();
        // The id is derived from the same number as the other values: post 16 must arrive with id
        // 2. A clone that mixed the fields of two posts would fail one of these checks.
        EXPECT_EQ(event.GetId(), i % 7);
        EXPECT_EQ(event.GetString(), wxString::Format("post %d", i));
        EXPECT_EQ(event.GetVariant().GetString(), wxString::Format("file %d", i));
        EXPECT_EQ(event.GetValues()["percent"].GetLong(), i);
        ++handled;
    });
    std::thread worker([&receiver] {
        for (int i = 0; i < count; ++i)
        {
            // The event lives for one turn of the loop, so it is destroyed while its clone may
            // still be waiting or is just being handled. Data shared through a plain reference
            // count, as in wxVariant, would then be touched by two threads at once.
            GeneralEvent event(i % 7);
            event.SetInt(i);
            event.SetString(wxString::Format("post %d", i));
            event.SetVariant(wxString::Format("file %d", i));
            event.SetValues(bagOf("percent", static_cast<long>(i)));
            // AddPendingEvent clones the event on the calling thread and queues the clone, so the
            // copying is done by the worker and the local event may go out of scope right after.
            receiver.AddPendingEvent(event);
        }
    });
    // EXPECT and not ASSERT: an early return would destroy a thread that has not been joined,
    // which ends the whole program. The join must also come before the receiver goes away, since
    // the worker posts to it.
    EXPECT_TRUE(runEventLoopUntil([&] { return handled == count; }, 10000));
    worker.join();
}

TEST(EventShape, SkippingSinksAllSeeOneEvent)
{
    wxEvtHandler controller;
    int seen = 0;
    // Three separate handlers are bound to one event type on one object, as several listeners of
    // one controller would be.
    for (int i = 0; i < 3; ++i)
        controller.Bind(wxEVT_ECU_LOG, [&](ECULogEvent& event) {
            ++seen;
            // wxWidgets clears the skip flag before it calls the next handler, so each one has to
            // skip for itself. If one did not, the count would stop short of 3.
            event.Skip();
        });
    ECULogEvent event;
    controller.ProcessEvent(event);
    EXPECT_EQ(seen, 3);
}

TEST(EventValues, ProgressMapGetNeverInsertsAndSetReplaces)
{
    ProgressEvent event;
    // The caller supplies the value to use for a missing key, so a missing entry can be told from
    // a stored one by choosing a default that is not in use.
    const wxVariant fallback(wxString("none"));
    EXPECT_EQ(event.GetValue(ProgressEvent::KEY_RESULT_TEXT, fallback).GetString(), "none");
    // Reading through operator[] of a map would have added an empty entry, and this count would be
    // 1.
    EXPECT_EQ(event.GetValueCount(), 0u);
    event.SetValue(3, wxString("a"));
    event.SetValue(3, wxString("b"));
    // Setting key 3 twice keeps one entry, and the later value wins.
    EXPECT_EQ(event.GetValueCount(), 1u);
    EXPECT_EQ(event.GetValue(3, fallback).GetString(), "b");
}

TEST(EventValues, GuiCommandValuesSliderPercentAndTableCell)
{
    QuorGUICommandEvent command;
    command.SetValue("panel", wxString("one"));
    command.SetValue("panel", wxString("two"));
    EXPECT_EQ(command.GetValues().size(), 1u);
    EXPECT_EQ(command.GetValue("panel", wxVariant()).GetString(), "two");
    EXPECT_TRUE(command.GetValue("page", wxVariant(false)).GetBool() == false);
    // Asking for "page" above returned the default false and must not have stored it. Otherwise a
    // handler that lists the values would find an entry nobody sent.
    EXPECT_EQ(command.GetValues().count("page"), 0u);

    SliderPosEvent slider;
    // With a maximum of 0 there is nothing to divide by, so GetPercent returns -1 as a marker.
    // With 200 the position 25 gives 25 / 200 * 100 = 12.5.
    slider.SetMax(0);
    slider.SetPos(25);
    EXPECT_EQ(slider.GetPercent(), -1.0);
    slider.SetMax(200);
    EXPECT_DOUBLE_EQ(slider.GetPercent(), 12.5);

    EXPECT_EQ(TableEvent().GetCell(), invalid_cell);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(TableEvent(3, 2, 4).GetCell(), (cell{2, 4}));
    // One negative index is enough: row 5 is given, but column -1 makes the whole cell invalid, so
    // callers need to compare against invalid_cell just once.
    EXPECT_EQ(TableEvent(3, 5, -1).GetCell(), invalid_cell);
}

TEST(EventValues, FileListGetterReturnsACopy)
{
    SDCardEvent event;
    MMCFilesDescA files;
    MMCFilesDesc desc;
    desc.m_startIdx = 10;
    files.Add(desc);
    event.SetFiles(files);
    // The list is read first and replaced by an empty one afterwards. The earlier result must keep
    // its single entry with index 10, so a handler may hold on to it while the event is reused.
    const MMCFilesDescA copy = event.GetFiles();
    event.SetFiles(MMCFilesDescA());
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy[0].m_startIdx, 10u);
}

TEST(EventSharing, ByteBlocksAreSharedWithClonesAndFreedOnceWithTheLast)
{
    // A weak_ptr sees whether the block still exists without keeping it alive, so the test can
    // watch the moment it is freed.
    std::weak_ptr<const std::vector<unsigned char>> watch;
    {
        // Held by pointer so that the event can be destroyed before its clone, at a point the test
        // chooses.
        auto event = std::make_unique<TriggerFrameSDCardEvent>();
        SharedBytes block = bytes({1, 2, 3});
        watch = block;
        event->setBlock(block);
        // Drops the test's own reference. If it stayed, the block would outlive the event anyway,
        // and the check after event.reset() would pass even for a clone that held no reference.
        block.reset();
        std::unique_ptr<wxEvent> clone(event->Clone());
        auto* copy = static_cast<TriggerFrameSDCardEvent*>(clone.get());
        // Equal addresses show that cloning copied the pointer and not the bytes, so posting a
        // large block costs no more than posting a small one.
        EXPECT_EQ(copy->getBlock(), event->getBlock());
        event.reset();
        EXPECT_FALSE(watch.expired());
        // getBlock returns a bare pointer that stays valid as long as an event holding the block
        // does. Here the clone is the last holder, and the third byte must still be 3.
        EXPECT_EQ(copy->getBlock()[2], 3);
    }
    // The clone was the last owner, so leaving the scope frees the block. A leaked reference would
    // keep it from expiring.
    EXPECT_TRUE(watch.expired());

    {
        UDPEvent event;
        event.SetData(bytes({9, 8}));
        watch = event.GetData();
        std::unique_ptr<wxEvent> clone(event.Clone());
        // SetCount was not called: SetData took the count from the two bytes, and the clone
        // carries it along.
        EXPECT_EQ(static_cast<UDPEvent*>(clone.get())->GetCount(), 2);
    }
    EXPECT_TRUE(watch.expired());
}

TEST(EventSharing, FrameworkBuffersAreCopiedInAndOut)
{
    // Copies of a wxMemoryBuffer share one block through a count that is not atomic, so storing a
    // plain copy would tie the event to the sender. The event has to copy the bytes themselves.
    wxMemoryBuffer sent;
    sent.AppendData("\x01\x02", 2);
    EepromRawDataEvent event;
    event.SetData(sent);
    // The sender may reuse its buffer after posting.
    static_cast<char*>(sent.GetData())[0] = 9;
    // The sender's first byte is 9 by now. Reading 1 here, at a different address, shows that the
    // event took its own copy at the time of SetData.
    const wxMemoryBuffer received = event.GetData();
    ASSERT_EQ(received.GetDataLen(), 2u);
    EXPECT_EQ(static_cast<const char*>(received.GetData())[0], 1);
    EXPECT_NE(received.GetData(), sent.GetData());
}

TEST(EventClones, ResultAndProgressEvents)
{
    auto general = std::make_unique<GeneralEvent>(7);
    general->SetInt(42);
    general->SetString("RESULT_OK");
    general->SetDouble(0.5);
    general->SetVariant(wxString("file.quorlog"));
    general->SetValues(bagOf("device_mode", 3L));
    int marker = 0;
    general->SetClientData(&marker);
    // The first callback writes new values and the second expects those set above it, so a clone
    // that shared any of them with the event being changed would fail. The unique_ptr is moved in,
    // and the test does not touch the event again.
    expectCloneCrossesIntact<GeneralEvent>(
        std::move(general),
        [](GeneralEvent& e) {
            e.SetInt(1);
            e.SetString("RESULT_ERROR");
            e.SetVariant(wxString("other"));
            e.SetValues(bagOf("device_mode", 9L));
        },
        [&](GeneralEvent& e) {
            EXPECT_EQ(e.GetId(), 7);
            EXPECT_EQ(e.GetInt(), 42);
            EXPECT_EQ(e.GetString(), "RESULT_OK");
            EXPECT_EQ(e.GetDouble(), 0.5);
            EXPECT_EQ(e.GetVariant().GetString(), "file.quorlog");
            EXPECT_EQ(e.GetValues()["device_mode"].GetLong(), 3);
            // Client data is a raw pointer, so a clone copies just the address. What it points to
            // must outlive both events, as marker does here.
            EXPECT_EQ(e.GetClientData(), &marker);
        });

    auto viewer = std::make_unique<UpdateViewerEvent>();
    viewer->SetValues(bagOf("rpm", 3000.0));
    expectCloneCrossesIntact<UpdateViewerEvent>(
        std::move(viewer), [](UpdateViewerEvent& e) { e.SetValues(bagOf("rpm", 1.0)); },
        [](UpdateViewerEvent& e) { EXPECT_EQ(e.GetValues()["rpm"].GetDouble(), 3000.0); });

    auto progress = std::make_unique<ProgressEvent>();
    progress->SetValue(ProgressEvent::KEY_RESULT_TEXT, wxString("archive.zip"));
    // The value was stored under KEY_RESULT_TEXT but is changed and read through the bare number
    // 3. That also pins the number of the key.
    expectCloneCrossesIntact<ProgressEvent>(
        std::move(progress), [](ProgressEvent& e) { e.SetValue(3, wxString("changed")); },
        [](ProgressEvent& e) { EXPECT_EQ(e.GetValue(3, wxVariant()).GetString(), "archive.zip"); });

    auto download = std::make_unique<DownloadingStatusEvent>();
    download->SetValues(bagOf("url", wxString("http://tiles/1")));
    // Replacing the map with an empty one is the strictest change: a clone that shared it would
    // find no url at all.
    expectCloneCrossesIntact<DownloadingStatusEvent>(
        std::move(download), [](DownloadingStatusEvent& e) { e.SetValues(wxVariantHash()); },
        [](DownloadingStatusEvent& e) { EXPECT_EQ(e.GetValues()["url"].GetString(), "http://tiles/1"); });
}

TEST(EventClones, LinkEvents)
{
    auto reader = std::make_unique<TriggerFrameReaderEvent>();
    reader->SetResponseCode(3);
    reader->SetValues(bagOf("address", 0x1234L));
    wxMemoryBuffer read;
    // The length is passed because these are raw bytes and not text, where a zero byte would end
    // the string.
    read.AppendData("\xAA\xBB", 2);
    reader->SetData(read);
    expectCloneCrossesIntact<TriggerFrameReaderEvent>(
        std::move(reader),
        [](TriggerFrameReaderEvent& e) {
            e.SetValues(bagOf("address", 1L));
            e.SetData(wxMemoryBuffer());
        },
        [](TriggerFrameReaderEvent& e) {
            EXPECT_EQ(e.GetResponseCode(), 3);
            EXPECT_EQ(e.GetValues()["address"].GetLong(), 0x1234);
            ASSERT_EQ(e.GetData().GetDataLen(), 2u);
            // Read as unsigned char on purpose: where char is signed, 0xBB would be read as a
            // negative number and would not equal the int 0xBB.
            EXPECT_EQ(static_cast<unsigned char*>(e.GetData().GetData())[1], 0xBB);
        });

    auto writer = std::make_unique<TriggerFrameWriterEvent>();
    writer->SetValues(bagOf("progress", 50.0));
    expectCloneCrossesIntact<TriggerFrameWriterEvent>(
        std::move(writer), [](TriggerFrameWriterEvent& e) { e.SetValues(bagOf("progress", 99.0)); },
        [](TriggerFrameWriterEvent& e) { EXPECT_EQ(e.GetValues()["progress"].GetDouble(), 50.0); });

    auto card = std::make_unique<TriggerFrameSDCardEvent>();
    card->setResponse(2);
    card->setBlockNumber(12);
    card->setBlock(bytes({5, 6}));
    // The byte block is shared with the clone, and setBlock points the event to another block
    // without writing to the old one. The clone therefore still sees two bytes, starting with 5.
    expectCloneCrossesIntact<TriggerFrameSDCardEvent>(
        std::move(card), [](TriggerFrameSDCardEvent& e) { e.setBlock(bytes({0})); },
        [](TriggerFrameSDCardEvent& e) {
            EXPECT_EQ(e.toString(), "Block read12");
            ASSERT_EQ(e.getBlockSize(), 2u);
            EXPECT_EQ(e.getBlock()[0], 5);
        });

    // One buffer of three bytes feeds the three event classes below. The first callback swaps in
    // an empty buffer, so a clone tied to it would report a length of 0 instead of 3.
    wxMemoryBuffer raw;
    raw.AppendData("\x10\x20\x30", 3);
    auto log = std::make_unique<RawTriggerLogEvent>();
    log->SetData(raw);
    expectCloneCrossesIntact<RawTriggerLogEvent>(
        std::move(log), [](RawTriggerLogEvent& e) { e.SetData(wxMemoryBuffer()); },
        [](RawTriggerLogEvent& e) { EXPECT_EQ(e.GetData().GetDataLen(), 3u); });
    auto mem = std::make_unique<MemBufferEvent>();
    mem->SetData(raw);
    expectCloneCrossesIntact<MemBufferEvent>(
        std::move(mem), [](MemBufferEvent& e) { e.SetData(wxMemoryBuffer()); },
        [](MemBufferEvent& e) { EXPECT_EQ(e.GetData().GetDataLen(), 3u); });
    auto eeprom = std::make_unique<EepromRawDataEvent>();
    eeprom->SetData(raw);
    expectCloneCrossesIntact<EepromRawDataEvent>(
        std::move(eeprom), [](EepromRawDataEvent& e) { e.SetData(wxMemoryBuffer()); },
        [](EepromRawDataEvent& e) { EXPECT_EQ(e.GetData().GetDataLen(), 3u); });
}

TEST(EventClones, DeviceEvents)
{
    auto card = std::make_unique<SDCardEvent>();
    card->SetType(SDCardEvent::DOWNLOADING_FINISHED);
    card->SetInt(3);
    card->SetString("1.2.3");
    card->SetVariant(0.25);
    card->SetDataType(2);
    card->SetData(bytes({1, 2, 3}));
    MMCFilesDescA files;
    MMCFilesDesc desc;
    // The note sits two levels down, in a map inside an element of the file list. The clone has to
    // copy the variants at that depth too, not just the list.
    desc.m_properties["note"] = wxString("first");
    files.Add(desc);
    card->SetFiles(files);
    expectCloneCrossesIntact<SDCardEvent>(
        std::move(card),
        [](SDCardEvent& e) {
            e.SetString("9.9.9");
            e.SetVariant(1.0);
            e.SetFiles(MMCFilesDescA());
            // Clears the event's pointer to the bytes. The clone holds a reference of its own, so
            // its three bytes must remain.
            e.SetData(SharedBytes());
        },
        [](SDCardEvent& e) {
            EXPECT_EQ(e.toString(), "DOWNLOADING_FINISHED");
            EXPECT_EQ(e.GetString(), "1.2.3");
            EXPECT_EQ(e.GetVariant().GetDouble(), 0.25);
            EXPECT_EQ(e.GetDataType(), 2u);
            ASSERT_NE(e.GetData(), nullptr);
            EXPECT_EQ(e.GetData()->size(), 3u);
            ASSERT_EQ(e.GetFiles().size(), 1u);
            EXPECT_EQ(e.GetFiles()[0].m_properties["note"].GetString(), "first");
        });

    auto upload = std::make_unique<FirmwareUploadEvent>(FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED);
    upload->SetParam("marker_uploaded", true);
    upload->SetPageCount(10);
    upload->SetPageIndex(10);
    expectCloneCrossesIntact<FirmwareUploadEvent>(
        std::move(upload), [](FirmwareUploadEvent& e) { e.SetParam("marker_uploaded", false); },
        [](FirmwareUploadEvent& e) {
            EXPECT_TRUE(e.GetParam("marker_uploaded", false).GetBool());
            EXPECT_EQ(e.GetPageCount(), 10);
            // Called without an argument, ToString uses the event's own id, which the clone must
            // have taken over.
            EXPECT_EQ(e.ToString(), "UPLOADING_PAGES_SUCCEEDED");
        });

    auto verify = std::make_unique<FirmwareVerifyEvent>(FirmwareVerifyEvent::FAILED);
    verify->SetMessage("page 3 differs");
    expectCloneCrossesIntact<FirmwareVerifyEvent>(
        std::move(verify), [](FirmwareVerifyEvent& e) { e.SetMessage("changed"); },
        [](FirmwareVerifyEvent& e) { EXPECT_EQ(e.GetMessage(), "page 3 differs"); });
}

TEST(EventClones, EditorAndLinkStateEvents)
{
    auto table = std::make_unique<TableEvent>(TableEvent::TABLE_EVENT_RIGHT_CLICK, 1, 2);
    table->SetValue(14.5);
    table->SetValueType(2);
    expectCloneCrossesIntact<TableEvent>(
        std::move(table), [](TableEvent& e) { e.SetValue(0.0); },
        [](TableEvent& e) {
            EXPECT_EQ(e.GetValue().GetDouble(), 14.5);
            // A clone that went back to the default propagation level would still carry the right
            // value but would no longer reach the parent windows.
            EXPECT_TRUE(e.ShouldPropagate());
        });

    auto page = std::make_unique<StateWizardPageEvent>(3);
    // The result holds a message and a map of variants, so the clone has to copy a nested object,
    // and both parts are checked.
    page->SetResult(StateWizardStepResult(0, "done", true, bagOf("step", 4L)));
    expectCloneCrossesIntact<StateWizardPageEvent>(
        std::move(page), [](StateWizardPageEvent& e) { e.SetResult(StateWizardStepResult()); },
        [](StateWizardPageEvent& e) {
            EXPECT_EQ(e.GetResult().m_message, "done");
            EXPECT_EQ(e.GetResult().m_values["step"].GetLong(), 4);
        });

    auto command = std::make_unique<QuorGUICommandEvent>(QuorGUICommandEvent::CMD_OPEN_LOG_PATH);
    command->SetVariant(wxString("/logs/a.quorlog"));
    command->SetValue("panel", wxString("Communication settings"));
    expectCloneCrossesIntact<QuorGUICommandEvent>(
        std::move(command),
        [](QuorGUICommandEvent& e) {
            e.SetVariant(wxString());
            e.SetValue("panel", wxString());
        },
        [](QuorGUICommandEvent& e) {
            EXPECT_EQ(e.GetCommand(), QuorGUICommandEvent::CMD_OPEN_LOG_PATH);
            // The variant and the value map are separate stores, and both are overwritten in the
            // first callback, so both are read back.
            EXPECT_EQ(e.GetVariant().GetString(), "/logs/a.quorlog");
            EXPECT_EQ(e.GetValue("panel", wxVariant()).GetString(), "Communication settings");
        });

    auto gps = std::make_unique<GPSEvent>();
    gps->SetState(GPSEvent::GPS_DATA);
    gps->SetValues(bagOf("latitudeDec", 48.1));
    expectCloneCrossesIntact<GPSEvent>(
        std::move(gps), [](GPSEvent& e) { e.SetValues(wxVariantHash()); },
        [](GPSEvent& e) { EXPECT_EQ(e.GetValues()["latitudeDec"].GetDouble(), 48.1); });

    auto udp = std::make_unique<UDPEvent>();
    udp->SetKind(UDPEvent::UDP_TIMEOUT);
    udp->SetData(bytes({7, 7, 7}));
    expectCloneCrossesIntact<UDPEvent>(
        std::move(udp), [](UDPEvent& e) { e.SetData(SharedBytes()); },
        [](UDPEvent& e) {
            // The text joins the kind with the count, and the 3 comes from SetData, so this one
            // line checks that both survived. The check for null comes before the bytes are read.
            EXPECT_EQ(e.getEventAsString(), "Type = TIMEOUT, received bytes: 3");
            ASSERT_NE(e.GetData(), nullptr);
            EXPECT_EQ(e.GetData()->at(2), 7);
        });
}
