// "Create symbol descriptor" over a fixture description (scalar and expression symbols, one hidden) and a
// recording descriptor store: the symbol filter, what Create hands the store and the boxes it shows.
#include "descriptors/ui/NewGaugeDescriptorDialog.h"

#include "data/symbols/Symbol.h"
#include "descriptors/ui/DescEditorPrompter.h"
#include "parsers/MTConfigData.h"
#include "tests/widgets/RealtimeTestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

namespace {

class RecordingStore : public widgetstest::FakeDescStore
{
public:
    void GetTypeList(wxArrayString& list) override { list.Add("rpm"); }
    void GetSymbolGroupList(wxArrayString& list) override
    {
        list.Add("Engine");
        list.Add("Air");
    }
    bool AddSymbolDesc(const wxString& name, const wxString& type, const wxString& title,
                       const wxString& group) override
    {
        calls.push_back((name + "|" + type + "|" + title + "|" + group).ToStdString());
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

Symbol* Scalar(const char* name, bool hidden, int source = 1)
{
    auto* s = new Symbol;
    s->setBasic(name, "", false, 0, 0);
    s->m_source = source;
    s->m_hidden = hidden;
    return s;
}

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
    store.config = &description;
    store.index("rpm", "rpm", "Engine speed", "Engine");
    Boxes boxes;
    DescEditorPrompter* old = DescEditorPrompter::Install(&boxes);

    auto* dialog = new NewGaugeDescriptorDialog(nullptr, &store);
    struct Row
    {
        int mode;
        bool hidden;
        const char* listed;
    };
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
    dialog->SetShowHidden(false);
    EXPECT_EQ(dialog->m_groups->GetValue(), "Air");
    EXPECT_FALSE(dialog->m_create->IsEnabled()) << "no type chosen yet";
    dialog->m_types->SetValue("bar");
    EXPECT_TRUE(dialog->m_create->IsEnabled());
    dialog->m_title->SetValue("Manifold \"abs\"");
    wxCommandEvent click(wxEVT_BUTTON, dialog->m_create->GetId());
    dialog->m_create->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(store.calls.size(), 1u);
    EXPECT_EQ(store.calls[0], "map|bar|Manifold \"abs\"|Air");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], "The new descriptor has been created.");

    store.answer = false;
    dialog->m_create->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(boxes.shown.back(),
              "An error occured while creating new type.\nMaybe the symbol name is alredy exists.");

    // Without a description nothing is listed and nothing can be created.
    store.config = nullptr;
    EXPECT_FALSE(dialog->FillSymbolList());
    dialog->m_symbols->Clear();
    dialog->UpdateCreate();
    EXPECT_FALSE(dialog->m_create->IsEnabled());
    dialog->Destroy();
    DescEditorPrompter::Install(old);
}
