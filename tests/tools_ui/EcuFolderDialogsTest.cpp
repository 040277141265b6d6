// The ECU database dialogs over a real "workingdirs.db" and real ECU folders in a temp base working
// folder: which folders are listed, the check boxes' start and their one-per-serial rule, what "Apply and
// save" writes and reports, Cancel writing nothing, and the selection list.
#include "tools/ui/EcuFolderDialogs.h"

#include "common/DirHelper.h"
#include "config/LogDirManager.h"
#include "tests/support/TempDir.h"
#include "tests/tools_core/ToolsRoot.h"
#include "tools/EcuFolderDatabase.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/statbmp.h>

namespace {

// Members are built in the order root, state, base and destroyed in reverse, so the temp folder in
// root exists before the constructor body uses it and outlives state.
struct EcuRoot
{
    EcuRoot()
    {
        base = root.temp.file("base");
        wxFileName::Mkdir(base, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        DirHelper::SetPath(DH_WORKDIR_BASE, base);
        DirHelper::SetPath(DH_ICONS,
                           wxString(QUOR_TEST_DATA_DIR).BeforeLast('/') + "/../../resources/graphics/icons");
        // The database path is the temp folder itself, one level above base, so the database does
        // not lie among the ECU folders being listed.
        LogDirManager::SetDbPath(root.temp.path());
    }
    void folder(const wxString& name) const
    {
        // The full flag creates missing parents too: "x-1/inner-2" makes both x-1 and inner-2
        // below it.
        wxFileName::Mkdir(base + "/" + name, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    }

    ToolsRoot root;
    LogDirManager::Scope state;
    wxString base;
};

void click(wxCheckBox* box, bool checked)
{
    // SetValue sends no event in wxWidgets, so the click is finished by hand. The value is set
    // first, so a handler sees the new state whether it asks the box or the event.
    box->SetValue(checked);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(checked);
    box->ProcessWindowEvent(event);
}

/// Presses a button of the modal dialog once its loop runs.
void pressLater(wxDialog& dialog, int id)
{
    // ShowModal blocks, so the press must be queued before it is called; the modal loop then runs
    // it. The dialog is captured by reference and has to live until then.
    wxTheApp->CallAfter([&dialog, id] {
        wxWindow* button = dialog.FindWindow(id);
        ASSERT_TRUE(button);
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    });
}

int indexOf(AddECUDirScrolled* list, const wxString& folder)
{
    // The position in folders() is also the index checkBoxOf takes. A folder that is not listed
    // gives wxNOT_FOUND, so the tests assert the size of the list before looking up boxes.
    return list->folders().Index(folder);
}

} // namespace

TEST(EcuFolderDialogs, OnlyFoldersOfANameDashSerialAreAnEcusFolder)
{
    // The split is at the last dash, as "my-car-A123" shows. The serial is digits with at most one
    // letter in front, so "12A" and "AB12" are refused. The characters ^ and _ lie between Z and a
    // in ASCII, so a letter check written as one range from A to z would wrongly accept them.
    const struct
    {
        const char* folder;
        bool ecu;
        const char* name;
        const char* serial;
    } cases[] = {{"my-car-A123", true, "my-car", "A123"},
                 {"b-7", true, "b", "7"},
                 {"car_1.2-x45", true, "car_1.2", "x45"},
                 {"y-12A", false, "", ""},
                 {"car-AB12", false, "", ""},
                 {"car-_12", false, "", ""},
                 {"car-^12", false, "", ""},
                 {"car123", false, "", ""},
                 {"-123", false, "", ""},
                 {"my car-123", false, "", ""}};
    for (const auto& c : cases)
    {
        wxString name, serial;
        EXPECT_EQ(ecufolders::ParseFolderName(c.folder, &name, &serial), c.ecu) << c.folder;
        if (c.ecu)
        {
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(serial, c.serial);
        }
    }

    EcuRoot root;
    // Only x-1 may come back from the nested pair, since the search stays at the top level. The
    // folders are made out of alphabetical order, while the expected result is sorted.
    for (const char* folder : {"my-car-A123", "b-7", "y-12A", "x-1/inner-2"})
        root.folder(folder);
    // The name has a valid form, so only its being a file can keep it out of the result.
    root.root.temp.write("base/file-12", "not a folder");
    const wxArrayString found = ecufolders::FindFolders(root.base);
    EXPECT_EQ(std::vector<wxString>(found.begin(), found.end()),
              (std::vector<wxString>{"b-7", "my-car-A123", "x-1"}));
}

TEST(EcuFolderDialogs, ApplyAndSaveBringsTheDatabaseInLineWithTheCheckBoxes)
{
    EcuRoot root;
    ASSERT_TRUE(LogDirManager::insertSerialNumber("A123", "other", 5));
    ASSERT_TRUE(LogDirManager::insertSerialNumber("7", "b", 6));
    // Three folders share serial A123 and only one matches the stored name; c-9 has a serial the
    // database does not know.
    for (const char* folder : {"other-A123", "my-car-A123", "old-A123", "b-7", "c-9"})
        root.folder(folder);

    AddECUDirDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Add directories to ECU database manually");
    EXPECT_EQ(dialog.FindWindow(wxID_OK)->GetLabel(), "Apply and save");
    AddECUDirScrolled* list = dialog.list();
    const auto box = [&](const char* folder) { return list->checkBoxOf(indexOf(list, folder)); };
    ASSERT_EQ(list->folders().size(), 5u);
    EXPECT_TRUE(box("other-A123")->GetValue());
    EXPECT_TRUE(box("b-7")->GetValue());
    EXPECT_FALSE(box("my-car-A123")->GetValue()) << "its serial is stored under another name";
    EXPECT_FALSE(box("c-9")->GetValue());
    // The warning bitmaps are counted among the list's children. c-9 gets none, as an unknown
    // serial is no conflict.
    int warnings = 0;
    for (wxWindow* child : list->GetChildren())
        warnings += dynamic_cast<wxStaticBitmap*>(child) != nullptr;
    EXPECT_EQ(warnings, 2) << "my-car-A123 and old-A123";

    // One folder per serial number stays checked.
    click(box("old-A123"), true);
    EXPECT_FALSE(box("other-A123")->GetValue());
    // A second move of A123 shows that the rule also clears a box checked by a click, not just the
    // one checked at the start.
    click(box("my-car-A123"), true);
    EXPECT_FALSE(box("old-A123")->GetValue());
    click(box("b-7"), false);

    wxString report;
    dialog.setReport([&](const wxString& text) { report = text; });
    pressLater(dialog, wxID_OK);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    // Added is my-car-A123; removed are other-A123 and b-7. A serial that changes its name
    // therefore counts once on each side, and old-A123, checked only in passing, is not counted.
    EXPECT_EQ(report,
              "1 directory added, 2 directory removed\nDo not forget to select the proper ECU from the "
              "database!");
    EXPECT_EQ(LogDirManager::getNameBySerialNumber("A123"), "my-car");
    EXPECT_EQ(LogDirManager::getNameBySerialNumber("7"), "");
    EXPECT_EQ(LogDirManager::getNameBySerialNumber("9"), "");
}

TEST(EcuFolderDialogs, CancelLeavesTheDatabaseAsItWas)
{
    EcuRoot root;
    ASSERT_TRUE(LogDirManager::insertSerialNumber("7", "b", 6));
    root.folder("my-car-A123");
    root.folder("b-7");
    AddECUDirDialog dialog(nullptr);
    AddECUDirScrolled* list = dialog.list();
    ASSERT_EQ(list->folders().size(), 2u);
    // One click would add a row and the other would remove one, so a write in either direction
    // would show after Cancel.
    click(list->checkBoxOf(indexOf(list, "my-car-A123")), true);
    click(list->checkBoxOf(indexOf(list, "b-7")), false);
    bool reported = false;
    dialog.setReport([&](const wxString&) { reported = true; });
    pressLater(dialog, wxID_CANCEL);
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_FALSE(reported);
    EXPECT_EQ(LogDirManager::getNameBySerialNumber("7"), "b");
    EXPECT_EQ(LogDirManager::getNameBySerialNumber("A123"), "");
}

TEST(EcuFolderDialogs, TheSelectionListOffersTheDatabasesEcusWithTheNewestChosen)
{
    EcuRoot root;
    {
        // The inner block destroys this dialog before the rows are inserted. With nothing to
        // choose, OK still closes it and the selection is an empty string.
        SelectECUFromDbDialog empty(nullptr);
        EXPECT_EQ(empty.combo()->GetCount(), 0u);
        pressLater(empty, wxID_OK);
        EXPECT_EQ(empty.ShowModal(), wxID_OK);
        EXPECT_EQ(empty.selectedECU(), "");
    }
    ASSERT_TRUE(LogDirManager::insertSerialNumber("7", "zeta", 5));
    ASSERT_TRUE(LogDirManager::insertSerialNumber("A123", "alpha", 3));
    // This makes zeta the most recent although alpha sorts first, so choosing simply the first
    // entry would fail below.
    LogDirManager::updateSerialNumber("7");
    SelectECUFromDbDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Select ECU from database");
    ASSERT_EQ(dialog.combo()->GetCount(), 2u);
    EXPECT_EQ(dialog.combo()->GetString(0), "alpha-A123") << "sorted by name";
    EXPECT_EQ(dialog.combo()->GetValue(), "zeta-7") << "the most recent one";
    // Picks the entry that was not preselected, so the result must follow the user's choice.
    dialog.combo()->SetSelection(0);
    pressLater(dialog, wxID_OK);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.selectedECU(), "alpha-A123");
}
