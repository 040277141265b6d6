// "Create symbol descriptor" over a fixture description (scalar and expression symbols, one hidden) and a
// recording descriptor store: the symbol filter, what Create hands the store and the boxes it shows.
#include "descriptors/ui/NewGaugeDescriptorDialog.h"

#include "common/DirHelper.h"
#include "config/UserLog.h"
#include "data/symbols/Symbol.h"
#include "descriptors/GaugeDescManagerSQL.h"
#include "descriptors/ui/DescEditorPrompter.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "tests/support/TempDir.h"
#include "tests/widgets/RealtimeTestSupport.h"
#include "widgets/gauges/GaugeText.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

namespace {

// Answers the dialog from fixed lists and notes what Create passes on, so no database is needed.
// The answer member decides whether the next call succeeds.
class RecordingStore : public widgetstest::FakeDescStore
{
public:
    void GetTypeList(wxArrayString& list) override { list.Add("rpm"); }
    void GetSymbolGroupList(wxArrayString& list) override
    {
        // Given out of alphabetical order on purpose for the check below: the dialog starts with
        // "Air", so it does not simply take the first name handed over.
        list.Add("Engine");
        list.Add("Air");
    }
    bool AddSymbolDesc(const wxString& name, const wxString& type, const wxString& title,
                       const wxString& group) override
    {
        // The four entries joined in argument order, so a single comparison also shows up two that
        // were swapped.
        calls.push_back((name + "|" + type + "|" + title + "|" + group).ToStdString());
        // The error code is zero exactly when the call succeeds, so both outcomes look consistent
        // to a caller that reads it.
        m_lastErrorCode = answer ? 0 : 19;
        return answer;
    }
    std::vector<std::string> calls;
    bool answer = true;
};

class Boxes : public DescEditorPrompter
{
public:
    int Ask(wxWindow*, const wxString& message, const wxString&, long) override
    {
        shown.push_back(message.ToStdString());
        return wxOK;
    }
    std::vector<std::string> shown;
};

// Builds a symbol with just the parts the filter looks at. It is a bare new, handed straight to
// addSymbol by the caller.
Symbol* Scalar(const char* name, bool hidden, int source = 1)
{
    auto* s = new Symbol;
    s->setBasic(name, "", false, 0, 0);
    s->m_source = source;
    s->m_hidden = hidden;
    return s;
}

// Joins the entries in the order shown, so comparing the text checks the sorting as well as the
// content.
wxString Listed(wxComboBox* list)
{
    wxString out;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        out += (i ? "," : "") + list->GetString(i);
    return out;
}

} // namespace

TEST(NewGaugeDescriptorDialog, TheFilterListsBySymbolDescriptorAndCreateHandsTheStoreAllFourEntries)
{
    MTConfigData description;
    SymbolMgr& symbols = description.getSymbolMgr();
    symbols.addSymbol(Scalar("rpm", false));
    symbols.addSymbol(Scalar("map", false));
    symbols.addSymbol(Scalar("secret", true));
    RecordingStore store;
    // The dialog finds its symbols through this pointer; setting it to null later stands for
    // having no description.
    store.config = &description;
    // Gives rpm a descriptor. It is the only one of the three symbols that has one, which is what
    // tells the modes apart.
    store.index("rpm", "rpm", "Engine speed", "Engine");
    Boxes boxes;
    DescEditorPrompter* old = DescEditorPrompter::Install(&boxes);

    auto* dialog = new NewGaugeDescriptorDialog(nullptr, &store);
    struct Row
    {
        // As the rows show: 0 lists all symbols, 1 those with a descriptor, 2 those without.
        int mode;
        bool hidden;
        const char* listed;
    };
    // The symbols were added as rpm, map, secret, yet "map,rpm" is expected, so the list is
    // sorted. The hidden symbol has no descriptor and so never shows in mode 1, even when hidden
    // ones are allowed.
    const Row rows[] = {{1, false, "rpm"},       {0, false, "map,rpm"}, {0, true, "map,rpm,secret"},
                        {2, true, "map,secret"}, {2, false, "map"},     {1, true, "rpm"}};
    for (const Row& row : rows)
    {
        dialog->SetShowHidden(row.hidden);
        dialog->SetFilter(row.mode);
        EXPECT_EQ(Listed(dialog->m_symbols), row.listed) << row.mode << " " << row.hidden;
    }

    // Create needs a symbol, a type and a group; the title may stay empty.
    dialog->SetFilter(2);
    // Mode 2 without hidden symbols leaves just map, which is therefore the symbol Create works
    // on.
    dialog->SetShowHidden(false);
    EXPECT_EQ(dialog->m_groups->GetValue(), "Air");
    EXPECT_FALSE(dialog->m_create->IsEnabled()) << "no type chosen yet";
    // "bar" is not among the store's types: a typed name counts as much as a chosen one.
    dialog->m_types->SetValue("bar");
    EXPECT_TRUE(dialog->m_create->IsEnabled());
    dialog->m_title->SetValue("Manifold \"abs\"");
    wxCommandEvent click(wxEVT_BUTTON, dialog->m_create->GetId());
    dialog->m_create->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(store.calls.size(), 1u);
    // The quotes in the title must arrive as typed, neither escaped nor stripped.
    EXPECT_EQ(store.calls[0], "map|bar|Manifold \"abs\"|Air");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], "The new descriptor has been created.");

    store.answer = false;
    // The same click again with the store refusing: the box must follow the store's answer and not
    // claim success.
    dialog->m_create->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(boxes.shown.back(),
              "An error occured while creating new type.\nMaybe the symbol name is alredy exists.");

    // Without a description nothing is listed and nothing can be created.
    store.config = nullptr;
    EXPECT_FALSE(dialog->FillSymbolList());
    // The list is emptied by hand, so that UpdateCreate is looked at with no symbol chosen while
    // type and group are still filled in.
    dialog->m_symbols->Clear();
    dialog->UpdateCreate();
    EXPECT_FALSE(dialog->m_create->IsEnabled());
    dialog->Destroy();
    DescEditorPrompter::Install(old);
}

namespace {
// Takes the place of the user log and drops each message, so parsing and loading show nothing.
class QuietLog : public UserLogSinkIF
{
public:
    void vLog(const QuorMessage&, UserLogLineSize, ShowPolicy) override {}
};

// Searches in list order and returns the first descriptor of that type, or null. The pointer is
// into the store's own list, so the caller must not delete it.
QUORGaugeDesc* DescriptorOf(GaugeDescManagerSQL& store, const wxString& type)
{
    for (QUORGaugeDesc* desc : store.m_gaugeDescs)
        if (desc->GetType() == type)
            return desc;
    return nullptr;
}
} // namespace

// A gauge of a channel made new through the dialog writes its values with the digits of the channel's
// data-log column in the firmware's description (lambda "%.3f"), a channel without one those the
// description gives the channel (none for rpmVHR: whole numbers). A symbol of a type that has a descriptor
// already keeps that descriptor's format as the user left it.
TEST(NewGaugeDescriptorDialog, ANewGaugeOfAChannelShowsTheDigitsOfTheDescription)
{
    DirHelper::Scope dirs;
    TempDir dir;
    DirHelper::SetPath(DH_CONFIG, dir.path());
    QuietLog log;
    // Holds a pointer to the log, which is declared before it and so outlives it.
    UserLog::Scoped logScope{&log};
    // Works on a copy of the shipped database, because Create writes to the file and the source
    // tree must stay as it is.
    const wxString descFile =
        dir.write("k7desc.db", TempDir::read(QUOR_SOURCE_DIR "/resources/config/k7desc.db"));
    MTConfigData description;
    K7iniParser parser(&description, nullptr);
    parser.parse(QUOR_SOURCE_DIR "/compiled/k7-1.2.23/quorDesk-k7-1.2.23.ini", true);
    // Stops here if the description was not read; otherwise the failures below would look like
    // faults of the dialog.
    ASSERT_NE(description.getSymbol("lambda"), nullptr);
    GaugeDescManagerSQL store(&description);
    ASSERT_TRUE(store.LoadDescriptors(descFile));
    Boxes boxes;
    DescEditorPrompter* old = DescEditorPrompter::Install(&boxes);

    auto* dialog = new NewGaugeDescriptorDialog(nullptr, &store);
    dialog->SetShowHidden(true);
    // Channels without a symbol descriptor, hidden ones included, so that all four symbols below
    // can be picked.
    dialog->SetFilter(2);
    wxCommandEvent click(wxEVT_BUTTON, dialog->m_create->GetId());
    struct Row
    {
        const char* symbol;
        const char* type;
        const char* format;
        double value;
        const char* shown;
    };
    // The order matters: lambdatarget relies on the "lambda" descriptor that the first row
    // creates. The shown texts follow from the formats: 3125.4 with "%.0f" gives 3125, and 12.46
    // with "%.1f" gives 12.5.
    const Row rows[] = {
        {"lambda", "lambda", "%.3f", 0.852, "0.852"},
        {"rpmVHR", "speed", "%.0f", 3125.4, "3125"},         // no data-log column
        {"lambdatarget", "lambda", "%.3f", 0.95, "0.950"},   // the type's descriptor made above
        {"egoCorrection", "voltage", "%.1f", 12.46, "12.5"}, // the shipped descriptor, untouched
    };
    for (const Row& row : rows)
    {
        // Returns false when the name is not in the list, so this also checks that the filter
        // offers the symbol.
        ASSERT_TRUE(dialog->m_symbols->SetStringSelection(row.symbol)) << row.symbol;
        dialog->m_types->SetValue(row.type);
        dialog->m_title->SetValue(row.symbol);
        dialog->m_create->GetEventHandler()->ProcessEvent(click);
        ASSERT_EQ(boxes.shown.back(), "The new descriptor has been created.") << row.symbol;
        QUORGaugeDesc* desc = DescriptorOf(store, row.type);
        ASSERT_NE(desc, nullptr) << row.type;
        // The format is checked in three places: the descriptor in memory, a value written with
        // it, and the field looked up through the symbol's name.
        EXPECT_EQ(desc->GetGaugeNumberFormat(), row.format) << row.symbol;
        EXPECT_EQ(gaugetext::FormatValue(desc, row.value), row.shown) << row.symbol;
        EXPECT_EQ(store.GetGaugeDescFieldBySymbolName(row.symbol, "numformat").GetString(), row.format)
            << row.symbol << ": the stored descriptor";
    }
    int voltageDescs = 0;
    // Each comparison adds 0 or 1, so the sum is the number of descriptors of that type.
    for (QUORGaugeDesc* desc : store.m_gaugeDescs)
        voltageDescs += desc->GetType() == "voltage";
    EXPECT_EQ(voltageDescs, 1) << "no second descriptor beside the user's";
    dialog->Destroy();
    DescEditorPrompter::Install(old);
}
