/*
 * Tests file-drop routing, the search for the newest file in a folder, and the factories that make
 * dialogs by name. The drop test uses stub targets that log into one shared vector, so the order
 * of entries is the order of routing. The folder tests set file times by hand, so age decides and
 * not writing order. The dialog tests compare factories and panels by address alone.
 */
#include "config/DialogFactory.h"
#include "config/FileDrop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {
// Stub target with fixed answers. An entry holds the name and the file count, so two files
// delivered to "main" leave "main:2"; a target that is only asked AcceptDrop leaves none.
class Target : public FileDropTargetBase
{
public:
    Target(const char* name, bool accept, bool handle, std::vector<wxString>& calls)
        : m_name(name), m_accept(accept), m_handle(handle), m_calls(calls)
    {
    }
    bool AcceptDrop() override { return m_accept; }
    bool DropFiles(const wxArrayString& files) override
    {
        m_calls.push_back(m_name + wxString::Format(":%zu", files.size()));
        return m_handle;
    }

private:
    wxString m_name;
    bool m_accept;
    bool m_handle;
    std::vector<wxString>& m_calls;
};

class CountingFactory : public DialogFactoryBase
{
public:
    using DialogFactoryBase::DialogFactoryBase;
    QuorConfigPanelBase* CreateDialog(wxWindow*, wxVariantHash&) override { return nullptr; }
};
} // namespace

TEST(FileDropManagerBase, RoutesInOrderUntilHandled)
{
    std::vector<wxString> calls;
    Target page("page", false, true, calls), editPage("edit", true, true, calls),
        main("main", true, false, calls);
    FileDropRegistrator registrator;
    FileDropManagerBase manager(&registrator);
    // Registration order is the routing order: page refuses, main gets the files but returns
    // false, so they go on to edit, which returns true.
    manager.RegisterTarget(&page);
    manager.RegisterTarget(&main);
    manager.RegisterTarget(&editPage);
    wxArrayString files;
    files.Add("/a.quorlog");
    files.Add("/b.xml");
    EXPECT_TRUE(manager.onDropFiles(files));
    EXPECT_EQ(calls, (std::vector<wxString>{"main:2", "edit:2"}));
    calls.clear();
    manager.UnRegisterTarget(&editPage);
    manager.UnRegisterTarget(&editPage);
    // True although the one target reached, main, returned false: the result does not tell whether
    // a target handled the files.
    EXPECT_TRUE(manager.onDropFiles(files));
    EXPECT_EQ(calls, (std::vector<wxString>{"main:2"}));
    EXPECT_EQ(registrator.targets().size(), 2u);
}

TEST(DirLoader, NewestCsvFirst)
{
    TempDir dir;
    const char* names[] = {"old.csv", "new.csv", "mid.csv", "skip.txt"};
    // Ages in seconds. skip.txt is the newest of the four but fails the mask, and sub/newer.csv,
    // written later still, is not found because subfolders are not searched.
    int ages[] = {3000, 10, 500, 0};
    for (int i = 0; i < 4; ++i)
    {
        wxFileName file(dir.write(names[i], "x"));
        wxDateTime when = wxDateTime::Now() - wxTimeSpan::Seconds(ages[i]);
        file.SetTimes(&when, &when, nullptr);
    }
    dir.write("sub/newer.csv", "x");
    EXPECT_EQ(DirLoader::NewestFile(dir.path(), "*.csv"), dir.file("new.csv"));
    EXPECT_EQ(DirLoader::NewestFile(dir.file("missing"), "*.csv"), "");
}

// A name the system decodes to a code beyond U+10FFFF (F4 90 80 80) opens no file again: the newest file is
// looked for among the others, where walking a folder that held one raised an assertion.
TEST(DirLoader, NewestFilePassesOverNamesThatDecodeToNoCharacter)
{
    for (const char* name : {"newest\xF4\x90\x80\x80.csv", "sub\xF4\x90\x80\x80/newest.csv"})
    {
        SCOPED_TRACE(name);
        TempDir dir;
        wxFileName file(dir.write("old.csv", "x"));
        const wxDateTime when = wxDateTime::Now() - wxTimeSpan::Seconds(3000);
        file.SetTimes(&when, &when, nullptr);
        // Written last with the current time, so it would win over old.csv if it were counted.
        dir.writeNamedBytes(name, "x");
        EXPECT_EQ(DirLoader::NewestFile(dir.path(), "*.csv"), dir.file("old.csv"));
    }
}

TEST(DialogFactoryManager, ReplaceOnlyWhenAsked)
{
    QuorContext context;
    CountingFactory first(&context), second(&context);
    DialogFactoryManager manager;
    EXPECT_TRUE(manager.SetFactory("Communications", &first, true));
    EXPECT_FALSE(manager.SetFactory("Communications", &second, false));
    EXPECT_EQ(manager.GetFactory("Communications"), &first);
    EXPECT_TRUE(manager.SetFactory("Communications", &second, true));
    EXPECT_EQ(manager.GetFactory("Communications"), &second);
    EXPECT_EQ(manager.GetFactory("Other"), nullptr);
}

TEST(CommsDialogFactory, NeedsTypeControllerAndMaker)
{
    QuorContext context;
    CommsDialogFactory factory(&context);
    wxVariantHash params;
    EXPECT_EQ(factory.CreateDialog(nullptr, params), nullptr);
    params["type"] = wxVariant("GPSCommunicationDialog");
    EXPECT_EQ(factory.CreateDialog(nullptr, params), nullptr);

    wxObject controller;
    context.setObject("QuorDeskController", &controller);
    wxObject* seen = nullptr;
    // Never dereferenced: a distinct address is enough to see that the maker's result is handed
    // back unchanged.
    auto* marker = reinterpret_cast<QuorConfigPanelBase*>(&seen);
    CommsDialogFactory::SetPanelMaker("GPSCommunicationDialog", [&](wxWindow*, wxObject* c) {
        seen = c;
        return marker;
    });
    EXPECT_EQ(factory.CreateDialog(nullptr, params), marker);
    EXPECT_EQ(seen, &controller);
    params["type"] = wxVariant("Unknown");
    EXPECT_EQ(factory.CreateDialog(nullptr, params), nullptr);
    // The lambda holds references to locals of this test and the makers are static state, so the
    // entry must go before the locals do.
    CommsDialogFactory::SetPanelMaker("GPSCommunicationDialog", nullptr);
    context.removeObject("QuorDeskController");
}
