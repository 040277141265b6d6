// Every field kind of the descriptions' dialogs (the shipped description of firmware 1.2.23, the dialogs
// fixture and a description of the kinds a window cannot show whole: values between the shown digits, bit
// patterns no choice names, bits beside a field's own) over bytes the ECU holds with every bit set, every
// bit clear or off the shown digits: the window's Send and Burn with nothing touched write nothing and
// leave every byte; with one field changed, only that field's bits change.
#include "data/QuorCommand.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "dialogs/core/ComboEntries.h"
#include "dialogs/core/STViewerComboBox.h"
#include "dialogs/core/STViewerTextCtrl.h"
#include "dialogs/core/UserDialogTemplate.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "tests/dialogs_core/DialogTestSupport.h"
#include "tests/dialogs_core/ValidatorRecorder.h"
#include "tests/dialogs_core/ViewerRig.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

/// The kinds the shipped descriptions' dialogs leave out: a step finer than the digits shown (as the
/// ignition table's quarter degrees), a 16-bit value in tenths shown whole, a signed value with a
/// translation, bit fields with fewer names than values, with INVALID and Other names, with an offset,
/// beside another field in the same byte, and a list with a second symbol shown with fewer digits.
const char* const KindsDescription = "[MegaTune]\nsignature = \"QK7 1.2.3\"\n\n"
                                     "[Constants]\npage = 1\n"
                                     "quarter = scalar, U08, 0, \"deg\", 0.25, 0, 0, 63.75, 0\n"
                                     "tenths = scalar, U16, 1, \"kPa\", 0.1, 0, 0, 6553.5, 0\n"
                                     "signedTrim = scalar, S08, 3, \"%\", 0.5, -10, -50, 50, 0\n"
                                     "lowMode = bits, U08, 4, [0:1], \"off\", \"on\"\n"
                                     "highMode = bits, U08, 4, [5:7], \"a\", \"INVALID\", \"c\", \"Other\"\n"
                                     "counted = bits, U08, 5, [2:5+1], \"one\", \"two\"\n"
                                     "picked = bits, U08, 6, [0:1], \"A\", \"B\"\n"
                                     "pickedValue = scalar, U08, 7, \"V\", 0.02, 0, 0, 5.1, 1\n\n"
                                     "[UserDefined]\n"
                                     "dialog = kinds, \"Field kinds\"\n"
                                     "field = \"Quarter degrees\", quarter\n"
                                     "field = \"Tenths\", tenths\n"
                                     "field = \"Signed trim\", signedTrim\n"
                                     "field = \"Low mode\", lowMode\n"
                                     "field = \"High mode\", highMode\n"
                                     "field = \"Counted\", counted\n"
                                     "field = \"Picked\", picked, {1}, pickedValue, {1}\n";

// Drops the last folder of the test data path and climbs two more: /x/y/z/data becomes /x/y/z and
// then /x, where compiled is looked for. The macro must not end in a slash, or only the slash
// would be dropped.
wxString shippedDescription()
{
    return wxString(QUOR_TEST_DATA_DIR).BeforeLast('/') + "/../../compiled/k7-1.2.23/quorDesk-k7-1.2.23.ini";
}

// The enumerators serve as indexes in caseName, so their order must match the names listed there.
enum class Source
{
    Shipped,
    Fixture,
    Kinds
};

/// What the ECU holds in each byte of the dialog's fields.
enum class Fill
{
    EveryBitSet,
    EveryBitClear,
    OffTheDigits
};

struct FieldCase
{
    Source source;
    const char* dialog;
    Fill fill;
};

// Both arrays are indexed by enumerator value and must be changed together with Source and Fill.
// The result also becomes part of a test name, where GoogleTest allows only letters, digits and
// underscores, so the dialog name has to keep to those too.
std::string caseName(const FieldCase& c)
{
    const char* sources[] = {"Shipped", "Fixture", "Kinds"};
    const char* fills[] = {"EveryBitSet", "EveryBitClear", "OffTheDigits"};
    return std::string(sources[int(c.source)]) + "_" + c.dialog + "_" + fills[int(c.fill)];
}

// GoogleTest finds this by argument type and prints the case by name in place of a dump of the
// struct's bytes.
void PrintTo(const FieldCase& c, std::ostream* out)
{
    *out << caseName(c);
}

// Each of the three fills is paired with each of the four dialogs, which gives twelve cases.
std::vector<FieldCase> fieldCases()
{
    std::vector<FieldCase> cases;
    for (Fill fill : {Fill::EveryBitSet, Fill::EveryBitClear, Fill::OffTheDigits})
    {
        cases.push_back({Source::Shipped, "TPSCalibration", fill});
        cases.push_back({Source::Fixture, "fuel", fill});
        cases.push_back({Source::Fixture, "boostDlg", fill});
        cases.push_back({Source::Kinds, "kinds", fill});
    }
    return cases;
}

/// A byte of a page.
using Position = std::pair<int, int>;

// Holds two copies of the configuration: edited is what the window changes, and device is what the
// ECU is taken to hold. Members are declared in order of dependence: data before the parser that
// fills it, sink before io, and both models and io before mgr. Destruction runs the other way, so
// the manager goes before the objects it points at.
class UntouchedFields : public ::testing::TestWithParam<FieldCase>
{
protected:
    UntouchedFields() : parser(&data, nullptr)
    {
        DirHelper::SetPath(DH_ICONS, folder.path());
        DirHelper::SetPath(DH_CONFIGLETS, folder.file("configlets"));
        const FieldCase& c = GetParam();
        const wxString path = c.source == Source::Shipped   ? shippedDescription()
                              : c.source == Source::Fixture ? dialogFixture()
                                                            : folder.write("kinds.ini", KindsDescription);
        // Parsing must come before the models are made, since they are built from the symbol table
        // and descriptor it fills in.
        parser.parse(path, true);
        // The tests assert on this pointer first, because the lookup depends on the dialog being
        // present in the description.
        dialog = data.m_userDialogs->find(c.dialog);
        edited = std::make_unique<STDataModelSerial>(data.m_symbolMgr.m_allSymbols, &data.m_vezaDescriptor);
        device = std::make_unique<STDataModelSerial>(data.m_symbolMgr.m_allSymbols, &data.m_vezaDescriptor);
        io = std::make_unique<STDataIOSIPR>(&sink, nullptr);
        mgr.setModel(edited.get());
        mgr.setDeviceModel(device.get());
        mgr.setInput(io.get());
        mgr.setLinkState(true, true);
        frame = new wxFrame(nullptr, wxID_ANY, "fields", wxPoint(0, 0), wxSize(500, 400));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    ~UntouchedFields() override
    {
        // Viewers are unregistered while their windows still exist. ProcessIdle then deletes the
        // frame that Destroy only scheduled, and after that nothing in the window can reach the
        // validator.
        mgr.UnregisterAll(false);
        frame->Destroy();
        wxTheApp->ProcessIdle();
        ValidatorRecorder::destroy(validator);
    }

    /// The symbols the dialog's fields show, companions included.
    std::vector<const Symbol*> fieldSymbols() const
    {
        // Empty names and names without a symbol are skipped, since a dialog may hold lines with
        // no field behind them. A symbol used by two fields appears twice.
        std::vector<const Symbol*> out;
        for (const UserEditField& field : dialog->m_fields)
            for (const wxString& name : {field.m_symbol, field.m_companion})
                if (const Symbol* s = name.empty() ? nullptr : data.m_symbolMgr.getSymbol(name))
                    out.push_back(s);
        return out;
    }
    // Lists at least one byte, even for a symbol whose size is zero. A two-byte value such as
    // tenths, at offset 1, gives offsets 1 and 2.
    static std::vector<Position> bytesOf(const Symbol& s)
    {
        std::vector<Position> out;
        for (int i = 0; i < std::max(s.m_sizeOf, 1); ++i)
            out.emplace_back(s.m_pageNo, s.m_offset + i);
        return out;
    }
    /// Both copies hold the case's bytes at every byte of the fields.
    void fill()
    {
        // n numbers the bytes written off the digits: 95, 101, 107 and so on. They stay odd even
        // when the value wraps past 255. For quarter, raw 95 is 23.75, which a field with no
        // decimals cannot show. Where two symbols share a byte, as lowMode and highMode do, the
        // later write stands.
        int n = 0;
        for (const Symbol* s : fieldSymbols())
            for (const Position& at : bytesOf(*s))
            {
                // Off the digits: odd raw values, which a step finer than the digits shown cannot show.
                const unsigned char byte = GetParam().fill == Fill::EveryBitSet     ? 0xFF
                                           : GetParam().fill == Fill::EveryBitClear ? 0x00
                                                                                    : (0x5F + 6 * n++) | 1;
                // Writing the same byte to both buffers leaves no difference between the copies,
                // so a later difference must come from the window.
                edited->getRawBuffer(at.first)[at.second] = byte;
                device->getRawBuffer(at.first)[at.second] = byte;
            }
        // The set keeps each page once. The tests compare whole pages, so a change to a byte that
        // belongs to no field shows up too.
        for (const Symbol* s : fieldSymbols())
            pages.insert(s->m_pageNo);
    }
    // Call fill first, so that the viewers show the case's bytes. Queued refreshes are delivered
    // before returning, and the tests then start from a settled window.
    UserDialogTemplate* open()
    {
        auto* controller = UserDialogTemplate::newInstance(frame, *dialog, nullptr, &data.m_symbolMgr, &mgr,
                                                           validator, wxArrayString());
        frame->Show();
        mgr.updateRegisteredViewers();
        deliverPendingEvents();
        return dynamic_cast<UserDialogTemplate*>(controller);
    }
    /// Every field entered and left as it is shown, as a user tabbing through the window does.
    static void tabThrough(UserDialogTemplate* window)
    {
        // The focus events are sent straight to each handler, so no real keyboard focus is needed.
        // Leaving is the important half: it makes a text field accept its text, and a rounded
        // display, such as 24 for a held 23.75, could then be written back.
        for (STDataViewerBase* viewer : window->getViewers())
            if (auto* field = dynamic_cast<wxWindow*>(viewer))
            {
                wxFocusEvent enter(wxEVT_SET_FOCUS, field->GetId());
                enter.SetEventObject(field);
                field->GetEventHandler()->ProcessEvent(enter);
                wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
                leave.SetEventObject(field);
                field->GetEventHandler()->ProcessEvent(leave);
            }
        deliverPendingEvents();
    }
    // Returns a copy of the page, so a snapshot keeps its bytes when the model changes later.
    std::vector<unsigned char> page(STDataModelSerial& model, int number) const
    {
        const unsigned char* bytes = model.getRawBuffer(number);
        return std::vector<unsigned char>(bytes, bytes + model.getPageSize(number));
    }
    // Counts the page writes that reached the sink, which takes the place of the ECU connection.
    size_t writes() const { return sink.all<WritePageCommand>().size(); }

    DirHelper::Scope folders;
    TempDir folder;
    MTConfigData data;
    K7iniParser parser;
    UserDialog* dialog = nullptr;
    std::unique_ptr<STDataModelSerial> edited;
    std::unique_ptr<STDataModelSerial> device;
    RecordingSink sink;
    std::unique_ptr<STDataIOSIPR> io;
    STDataMgrFacade mgr;
    ConfigValidatorBase* validator = ValidatorRecorder::create();
    wxFrame* frame = nullptr;
    std::set<int> pages;
    dlgtest::ScriptedBoxes boxes;
};

} // namespace

TEST_P(UntouchedFields, SendAndBurnWithNothingEditedLeaveEveryByte)
{
    ASSERT_NE(dialog, nullptr) << caseName(GetParam());
    ASSERT_FALSE(fieldSymbols().empty());
    fill();
    UserDialogTemplate* window = open();
    ASSERT_NE(window, nullptr);
    // The snapshot is taken from the device copy before any action, in the order of the page set.
    // The loop at the end walks the same set, which lets i match pages to snapshots.
    std::vector<std::vector<unsigned char>> held;
    for (int p : pages)
        held.push_back(page(*device, p));
    tabThrough(window);
    window->writeData();
    window->burnData();
    deliverPendingEvents();
    EXPECT_EQ(writes(), 0u) << "a window with nothing edited wrote to the ECU";
    // The streamed text is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(boxes.asked.empty()) << boxes.asked.front().message;
    size_t i = 0;
    for (int p : pages)
    {
        // The edited copy is compared with what the device held at the start. As both began alike,
        // any difference is a change made by the window.
        const std::vector<unsigned char> after = page(*edited, p);
        for (size_t offset = 0; offset < after.size(); ++offset)
            EXPECT_EQ(int(after[offset]), int(held[i][offset])) << "page " << p << " byte " << offset;
        ++i;
    }
}

TEST_P(UntouchedFields, OneFieldChangedChangesOnlyItsOwnBits)
{
    ASSERT_NE(dialog, nullptr);
    fill();
    UserDialogTemplate* window = open();
    ASSERT_NE(window, nullptr);
    // Counts the fields really exercised. Viewers that are neither text fields nor lists are
    // passed over, so without the final check a window with none of these would pass unnoticed.
    int changedFields = 0;
    for (size_t n = 0; n < window->getViewers().size(); ++n)
    {
        STDataViewerBase* viewer = window->getViewers()[n];
        const Symbol* changed = nullptr;
        double chosen = 0;
        if (auto* text = dynamic_cast<STViewerTextCtrl*>(viewer))
        {
            const Symbol& s = text->getSymbol();
            // A value inside the field's limits, on the digits it shows, that the ECU does not hold.
            const double step = std::pow(10.0, -std::max(s.m_digits, 0));
            // Rounds the lower limit up to a value the digits can show, and the upper one down.
            // For quarter, whose upper limit is 63.75 and which shows no decimals, the choices are
            // 0 and 63: a held 0 selects 63, anything else selects 0. The 1e-9 absorbs division
            // error, as 0.3 / 0.1 comes out just below 3 and would otherwise round down to 2.
            const double lowest = std::ceil(s.m_lo / step - 1e-9) * step;
            chosen = std::fabs(mgr.getDataFromViewerModel(s, 0, 0) - lowest) < 1e-9
                         ? std::floor(s.m_hi / step + 1e-9) * step
                         : lowest;
            text->ChangeValue(wxString::FromCDouble(chosen, std::max(s.m_digits, 0)));
            text->acceptGuiValue();
            changed = &s;
        }
        else if (auto* list = dynamic_cast<STViewerComboBox*>(viewer))
        {
            // The copy is freed at the end of this block, while changed is used after it. The
            // symbol is therefore looked up again by name in the manager, which keeps its own.
            const std::unique_ptr<Symbol> copy(list->getSymbols().front());
            const Symbol* s = data.m_symbolMgr.getSymbol(copy->getName());
            ASSERT_NE(s, nullptr);
            // The first name of the list for another value than the ECU's.
            const int held = int(mgr.getDataFromViewerModel(*s, 0, 0));
            // Items whose value equals the held one are skipped, including two names for the same
            // value. Reaching the end would mean the list offers nothing different, and the
            // assertion below stops the test there.
            int item = 0;
            while (unsigned(item) < list->GetCount() &&
                   ComboEntries::rawValueOf(list->getEntries(), list->GetString(item)) == held)
                ++item;
            ASSERT_LT(unsigned(item), list->GetCount()) << s->getName();
            chosen = ComboEntries::rawValueOf(list->getEntries(), list->GetString(item));
            // Selecting from code sends no event, so choose is called as well to act as the user's
            // pick.
            list->SetSelection(item);
            list->choose(list->GetString(item));
            changed = s;
        }
        else
            continue;
        ++changedFields;
        const std::vector<Position> own = bytesOf(*changed);
        // The new value must be in the edited copy at once, before any Send.
        EXPECT_NEAR(mgr.getDataFromViewerModel(*changed, 0, 0), chosen, 1e-9) << changed->getName();
        for (int p : pages)
        {
            // The device copy is untouched by the edit, so it serves as the picture of what was
            // there before.
            const std::vector<unsigned char> before = page(*device, p), after = page(*edited, p);
            for (size_t offset = 0; offset < after.size(); ++offset)
            {
                const bool mine = std::find(own.begin(), own.end(), Position(p, int(offset))) != own.end();
                // keep holds the bits that must not change. Outside the field's own bytes that is
                // all eight; in the bytes of a scalar, none. A bit field keeps its neighbours:
                // highMode on bits 5 to 7 has width 3, so 7 shifted by 5 is 0xE0 and keep is 0x1F,
                // which covers lowMode in the same byte.
                unsigned keep = 0xFF;
                if (mine)
                    keep = changed->m_bitLo < 0 ? 0u
                                                : ~(((1u << (changed->m_bitHi - changed->m_bitLo + 1)) - 1u)
                                                    << changed->m_bitLo) &
                                                      0xFFu;
                EXPECT_EQ(int(after[offset] & keep), int(before[offset] & keep))
                    << changed->getName() << " changed page " << p << " byte " << offset;
            }
        }
        // Back to what the ECU holds before the next field.
        for (int p : pages)
            std::copy(device->getRawBuffer(p), device->getRawBuffer(p) + device->getPageSize(p),
                      edited->getRawBuffer(p));
        // The viewers must show the restored bytes before the next pass, or the next field would
        // be edited in a window that still shows the previous change.
        mgr.updateRegisteredViewers();
        deliverPendingEvents();
    }
    EXPECT_GT(changedFields, 0) << "no field of the window was changed";
}

// The names give tests such as Kinds_kinds_OffTheDigits, so a failure tells the description,
// dialog and fill without a look at the parameter's index.
INSTANTIATE_TEST_SUITE_P(Descriptions, UntouchedFields, ::testing::ValuesIn(fieldCases()),
                         [](const ::testing::TestParamInfo<FieldCase>& info) {
                             return caseName(info.param);
                         });

namespace {

// Uses the same arrangement of models, manager and sink as the fixture above, but always over
// KindsDescription. The test builds its own window, so it can set the ECU's byte first.
class ListWithValue : public ::testing::Test
{
protected:
    ListWithValue() : parser(&data, nullptr)
    {
        DirHelper::SetPath(DH_ICONS, folder.path());
        DirHelper::SetPath(DH_CONFIGLETS, folder.file("configlets"));
        // As above, the models depend on the symbols this call reads, so it has to come before
        // them.
        parser.parse(folder.write("kinds.ini", KindsDescription), true);
        edited = std::make_unique<STDataModelSerial>(data.m_symbolMgr.m_allSymbols, &data.m_vezaDescriptor);
        device = std::make_unique<STDataModelSerial>(data.m_symbolMgr.m_allSymbols, &data.m_vezaDescriptor);
        io = std::make_unique<STDataIOSIPR>(&sink, nullptr);
        mgr.setModel(edited.get());
        mgr.setDeviceModel(device.get());
        mgr.setInput(io.get());
        mgr.setLinkState(true, true);
        frame = new wxFrame(nullptr, wxID_ANY, "fields", wxPoint(0, 0), wxSize(500, 400));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    ~ListWithValue() override
    {
        // Same order as in the other fixture: unregister, delete the frame, then free the
        // validator.
        mgr.UnregisterAll(false);
        frame->Destroy();
        wxTheApp->ProcessIdle();
        ValidatorRecorder::destroy(validator);
    }
    /// The ECU's byte in both copies, as a page read brings it.
    void ecuHolds(const Symbol& s, unsigned char byte)
    {
        // Writes the raw buffers directly, past the manager, so the change does not count as an
        // edit of the window. One byte is enough here because picked is a U08 field.
        edited->getRawBuffer(s.m_pageNo)[s.m_offset] = byte;
        device->getRawBuffer(s.m_pageNo)[s.m_offset] = byte;
    }

    DirHelper::Scope folders;
    TempDir folder;
    MTConfigData data;
    K7iniParser parser;
    std::unique_ptr<STDataModelSerial> edited;
    std::unique_ptr<STDataModelSerial> device;
    RecordingSink sink;
    std::unique_ptr<STDataIOSIPR> io;
    STDataMgrFacade mgr;
    ConfigValidatorBase* validator = ValidatorRecorder::create();
    wxFrame* frame = nullptr;
    dlgtest::ScriptedBoxes boxes;
};

} // namespace

TEST_F(ListWithValue, AChoiceTheEcuHasTakenIsNotSentAgainOverWhatTheEcuHoldsLater)
{
    const Symbol& picked = *data.m_symbolMgr.getSymbol("picked");
    // 0xFC has bits 0 and 1 clear, which is the first name, A, with all the other bits of the byte
    // set.
    ecuHolds(picked, 0xFC);
    auto* window = dynamic_cast<UserDialogTemplate*>(
        UserDialogTemplate::newInstance(frame, *data.m_userDialogs->find("kinds"), nullptr, &data.m_symbolMgr,
                                        &mgr, validator, wxArrayString()));
    ASSERT_NE(window, nullptr);
    frame->Show();
    mgr.updateRegisteredViewers();
    // Only the line for picked names a second symbol, so the search finds a single list of this
    // type.
    STViewerComboBoxSpec* list = nullptr;
    for (STDataViewerBase* viewer : window->getViewers())
        if (auto* found = dynamic_cast<STViewerComboBoxSpec*>(viewer))
            list = found;
    ASSERT_NE(list, nullptr);
    list->choose("B");
    // B is value 1 in bits 0 and 1, so 0xFC becomes 0xFD and the six bits beside the field stay
    // set.
    EXPECT_EQ(edited->getRawBuffer(picked.m_pageNo)[picked.m_offset], 0xFD);
    // The ECU takes it, and later holds another value (set by another window, or another ECU): a Send of
    // this window with nothing chosen since leaves the ECU's byte.
    ecuHolds(picked, 0xFE);
    // The refresh tells the window of the byte the ECU now holds, and its queued events must be
    // delivered before the Send.
    mgr.updateRegisteredViewers();
    deliverPendingEvents();
    window->writeData();
    // Sending B again would set the low bits to 1 and give 0xFD. The low bits of 0xFE hold 2,
    // which neither name in the list stands for, so the list cannot show the value and must still
    // leave it alone.
    EXPECT_EQ(int(edited->getRawBuffer(picked.m_pageNo)[picked.m_offset]), 0xFE);
}
