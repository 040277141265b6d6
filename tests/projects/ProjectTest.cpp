// Project files and the recent list: the items of each wanted type (the built-in Base, header and hex
// items first), the edits of the file-set dialog written back (an item after a built-in one kept, lookups
// touching file entries only, failed steps reported), the recent order and broken files skipped with
// their file and line.
#include "projects/ProjectManager.h"

#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "config/ProjectConfigHelper.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

namespace {
// The tests read this file and never write it; what they load and save are copies in a TempDir.
const wxString kFixture = wxString(QUOR_TEST_DATA_DIR) + "/audi/fixture.quorprj";

// Writes the fixture's bytes under the given name into temp and loads that copy. A failed load is
// noted with the loader's message but still returns null, so a caller that uses the project must
// assert it first. The project's paths point into temp, which has to live as long as they are
// used.
std::unique_ptr<Project> copyOfFixture(TempDir& temp, const wxString& name = "p.quorprj")
{
    const wxString path = temp.write(name, TempDir::read(kFixture));
    wxString error;
    auto project = Project::Load(path, &error);
    EXPECT_TRUE(project) << error;
    return project;
}

// Keeps the array's order, so comparing the result with a list checks order and count as well as
// the names.
std::vector<wxString> namesOf(const FirmwareConfigItemArray& items)
{
    std::vector<wxString> names;
    for (const FirmwareConfigItem* item : items)
        names.push_back(item->m_name);
    return names;
}

// Builds a fresh, changeable array for one call of CreateFirmwareConfigItems, which takes entries
// out of the list it is given.
wxArrayString typesOf(std::initializer_list<const char*> types)
{
    wxArrayString out;
    for (const char* type : types)
        out.Add(type);
    return out;
}
} // namespace

TEST(Project, SettingsAndItemsOfEachWantedType)
{
    TempDir temp;
    auto project = copyOfFixture(temp);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->m_name, "Audi S2");
    EXPECT_EQ(project->GetFirmwareVersionText(), "1.2.3");
    EXPECT_EQ(project->m_tableType, 1);

    // "Base" comes back although "firmware" alone is asked for, so the indexes below count from
    // it: 0 is "Base", 1 the hex file.
    wxArrayString firmware = typesOf({"firmware"});
    FirmwareConfigItemArray items = project->CreateFirmwareConfigItems(firmware);
    EXPECT_EQ(namesOf(items), (std::vector<wxString>{"Base", "Hex file"}));
    EXPECT_EQ(items[1]->m_value, "my_make.16x14/quor.hex");
    // The call empties the list of wanted types. A second call with the same array would ask for
    // nothing, which is why the next request builds its own.
    EXPECT_TRUE(firmware.empty());
    EXPECT_EQ(items[0]->m_type, "base");
    // The value of "Base" is the project folder itself, and the relative paths of items linked to
    // it are resolved against it.
    EXPECT_EQ(items[0]->m_value, temp.path());

    wxArrayString configs = typesOf({"base", "header", "config"});
    items = project->CreateFirmwareConfigItems(configs);
    // A "header" entry of the file gives no item: the built-in one stands for it.
    EXPECT_EQ(namesOf(items), (std::vector<wxString>{"Base", "Global header", "Base map", "Small injectors",
                                                     "Big injectors", "Folder"}));
    const FirmwareConfigItem* small = items[3];
    EXPECT_EQ(small->m_group, "Injectors");
    EXPECT_TRUE(small->m_active);
    // The path is joined from the folder and the item's own relative value, small.quorcfg.
    EXPECT_EQ(small->getPath(), temp.path() + "/small.quorcfg");
    const FirmwareConfigItem* big = items[4];
    EXPECT_FALSE(big->m_active);
    EXPECT_EQ(big->m_relativeTo, nullptr) << "only \"Base\" links to the project folder";
    const FirmwareConfigItem* folder = items[5];
    EXPECT_FALSE(folder->m_isFile);
    EXPECT_TRUE(folder->m_active) << "\" 7x\" reads as 7";
    EXPECT_FALSE(folder->m_validate);
    // Items come out of the file marked unchanged; the dialog's edits are told to SaveConfig by
    // changing this state.
    EXPECT_EQ(items[2]->m_editState, FirmwareConfigItem::EDIT_UNCHANGED);

    // Being active is not enough to be listed here: "Small injectors" and "Folder" are active too,
    // yet base.quorcfg is the single result. Joining the array checks its length along with its
    // content.
    EXPECT_EQ(wxJoin(project->GetConfigFiles(), ','), temp.path() + "/base.quorcfg");
}

TEST(Project, DialogEditsGoBackIntoTheFile)
{
    TempDir temp;
    auto project = copyOfFixture(temp);
    ASSERT_TRUE(project);
    wxArrayString types = typesOf({"base", "header", "firmware", "config"});
    FirmwareConfigItemArray items = project->CreateFirmwareConfigItems(types);
    // Guards the fixed indexes used further down: with the built-in items at 0 to 2, "Base map" is
    // 3 and "Folder" is 6.
    ASSERT_EQ(namesOf(items)[2], "Hex file");

    // A new item right after the built-in "Hex file" and one after a group member.
    FirmwareConfigItem afterHex, afterSmall;
    // This item names its parent and its active state itself, because the built-in item it follows
    // has no entry in a config group to take a place from.
    afterHex.m_type = "config", afterHex.m_name = "Added", afterHex.m_value = "added.quorcfg";
    afterHex.m_parentName = "Base", afterHex.m_active = true,
    afterHex.m_editState = FirmwareConfigItem::EDIT_ADDED;
    // No group is set here. The item gets "Injectors" from the group member it is placed behind,
    // which the reread below checks as after[4].
    afterSmall.m_type = "config", afterSmall.m_name = "Medium injectors", afterSmall.m_value = "m.quorcfg";
    afterSmall.m_editState = FirmwareConfigItem::EDIT_ADDED;
    FirmwareConfigItemArray edited;
    // Position in the array tells SaveConfig where an added item belongs. The result runs Base,
    // Global header, Hex file, Added, Base map, Small, Medium, Big, Folder.
    for (size_t i = 0; i < items.size(); ++i)
    {
        edited.Add(items[i]);
        if (items[i]->m_name == "Hex file")
            edited.Add(&afterHex);
        if (items[i]->m_name == "Small injectors")
            edited.Add(&afterSmall);
    }
    // The edited array holds pointers to these same items, so changes made after it was filled
    // still reach SaveConfig.
    items[3]->m_editState = FirmwareConfigItem::EDIT_CHANGED; // "Base map"
    items[3]->m_value = "other.quorcfg";
    items[3]->m_active = false;
    // A deleted item stays in the array with this mark; the mark is what asks for its entry to be
    // removed from the file.
    items[6]->m_editState = FirmwareConfigItem::EDIT_DELETED; // "Folder"
    ASSERT_EQ(items[6]->m_name, "Folder");
    ASSERT_TRUE(project->SaveConfig(edited)) << wxJoin(project->saveProblems(), '\n');

    // Loads the file anew, so the checks below see what reached the disk and not what the first
    // project holds in memory.
    auto reread = Project::Load(project->m_path);
    ASSERT_TRUE(reread);
    wxArrayString again = typesOf({"base", "config"});
    FirmwareConfigItemArray after = reread->CreateFirmwareConfigItems(again);
    // An added item keeps its group but not its exact place: "Medium injectors" was put behind
    // "Small injectors" and comes back after "Big injectors", still inside the group. "Added",
    // which followed a built-in item, comes last.
    EXPECT_EQ(namesOf(after), (std::vector<wxString>{"Base", "Base map", "Small injectors", "Big injectors",
                                                     "Medium injectors", "Added"}));
    EXPECT_EQ(after[1]->m_value, "other.quorcfg");
    EXPECT_FALSE(after[1]->m_active);
    EXPECT_EQ(after[4]->m_group, "Injectors");
    EXPECT_EQ(after[5]->getPath(), temp.path() + "/added.quorcfg");
    // The whitespace of the file stays where it was.
    EXPECT_NE(TempDir::read(project->m_path).find("\n <FirmwareFiles>\n  <File type=\"firmware_patch\""),
              std::string::npos);

    // Steps that find nothing are reported; the settings and group elements are no file entries.
    FirmwareConfigItem ghost, settings;
    ghost.m_name = "Nobody", ghost.m_editState = FirmwareConfigItem::EDIT_CHANGED;
    // "Injectors" is the name of a group element, so a lookup by name alone would find it and the
    // delete would take its members along.
    settings.m_name = "Injectors", settings.m_editState = FirmwareConfigItem::EDIT_DELETED;
    FirmwareConfigItemArray bad;
    // The unchanged "Base" adds no problem of its own, so the count of two below belongs to the
    // two items after it.
    bad.Add(after[0]);
    bad.Add(&ghost);
    bad.Add(&settings);
    EXPECT_FALSE(reread->SaveConfig(bad));
    // Two problems for two failed steps: the save goes on after the first failure and reports the
    // second as well.
    EXPECT_EQ(reread->saveProblems().size(), 2u);
    // The group's member is still found, so the refused delete removed nothing; the next line
    // looks for the project's own name, which stands in the settings and is no file entry.
    EXPECT_NE(reread->FindEntry("Small injectors"), nullptr);
    EXPECT_EQ(reread->FindEntry("Audi S2"), nullptr);
}

TEST(Project, FilesThatAreNoProjectAreRefusedWithFileAndLine)
{
    TempDir temp;
    struct Case
    {
        const char* what;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"broken XML", "<QuorDeskProjectFile>\n<ProjectSettings>\n</QuorDeskProjectFile>\n", "line 3"},
        {"another root", "<?xml version=\"1.0\"?>\n\n<Other/>\n", ":3: the root is \"Other\""},
        {"empty", "", "p.quorprj: "},
    };
    for (const Case& c : cases)
    {
        const wxString path = temp.write("p.quorprj", c.text);
        wxString error;
        EXPECT_FALSE(Project::Load(path, &error)) << c.what;
        EXPECT_TRUE(error.Contains(c.error)) << c.what << ": " << error;
        // A refused load must leave the user's file exactly as it was.
        EXPECT_EQ(TempDir::read(path), c.text) << c.what;
    }
    // Duplicate names: the second entry is skipped with its line.
    const wxString dup =
        temp.write("d.quorprj", "<QuorDeskProjectFile><ProjectSettings><set name=\"d\"/></ProjectSettings>\n"
                                "<ConfigFiles>\n<File type=\"config\" name=\"a\" path=\"1\"/>\n"
                                "<File type=\"config\" name=\"a\" path=\"2\"/>\n</ConfigFiles>\n"
                                "</QuorDeskProjectFile>\n");
    auto project = Project::Load(dup);
    ASSERT_TRUE(project);
    wxArrayString types = typesOf({"config"});
    // Two items are "Base" and the first "a"; the duplicate gives none.
    EXPECT_EQ(project->CreateFirmwareConfigItems(types).size(), 2u);
    ASSERT_EQ(project->m_loadProblems.size(), 1u);
    EXPECT_TRUE(project->m_loadProblems[0].Contains("d.quorprj:4: a second entry named \"a\""))
        << project->m_loadProblems[0];
}

// A project file read and saved back with one entry changed: each line not changed comes back byte for byte,
// or the user is told of the file and the line and the file is kept aside as it was before the save (the
// document's writer writes line ends and quotes its own way); a file the reader refuses is never written.
// A line ended by CR LF lost its carriage return at the save without a word.
TEST(Project, EveryLineNotChangedIsSavedBackByteForByteOrToldAndKeptAside)
{
    // KEPT means the saved file differs in the edited value alone, with no copy and no message.
    // TOLD_AND_KEPT_ASIDE means one message and one exact copy of the old file. REFUSED means Load
    // returns null and nothing is written.
    enum Outcome
    {
        KEPT,
        TOLD_AND_KEPT_ASIDE,
        REFUSED
    };
    struct Shape
    {
        const char* name;
        std::string line;
        Outcome outcome;
    };
    // The text with a NUL inside is built with an explicit length, since a plain C string would
    // end at the NUL. The CR LF shape carries just the carriage return; the line feed is added
    // when the file is put together. The repeated entry must survive the save although loading
    // skips duplicates.
    const Shape shapes[] = {
        {"a NUL byte", std::string("  <!-- a \0 b -->", 17), REFUSED},
        {"a run of NUL bytes", std::string(16, '\0'), REFUSED},
        {"an entry given twice", "  <File type=\"config\" name=\"Base map\" path=\"again.quorcfg\"/>", KEPT},
        {"a line ended by CR LF", "  <File type=\"config\" name=\"Cr\" path=\"c\"/>\r", TOLD_AND_KEPT_ASIDE},
        {"an attribute in single quotes", "  <File type='config' name='Q' path='q'/>", TOLD_AND_KEPT_ASIDE},
        {"bytes that are no UTF-8", "  <File type=\"config\" name=\"\xFF\xFE\" path=\"u\"/>", REFUSED},
        {"a line of blanks", " \t ", KEPT},
        {"a comment", "  <!-- the injectors of the second car -->", KEPT},
    };
    const std::string fixture = TempDir::read(kFixture);
    // The search text includes the two leading blanks, so the cut falls at the start of a line and
    // the shape gets a line of its own.
    const size_t at = fixture.find("  <File type=\"header\"");
    ASSERT_NE(at, std::string::npos);
    for (const Shape& shape : shapes)
    {
        SCOPED_TRACE(shape.name);
        TempDir temp;
        // Created anew for each shape and installed before the save, so the messages counted below
        // come from this shape alone.
        RecordingPresenter presenter;
        ErrorPresenter::Scoped scope(presenter);
        // The shape's line is line 8.
        const std::string original = fixture.substr(0, at) + shape.line + "\n" + fixture.substr(at);
        const wxString path = temp.write("p.quorprj", original);
        std::unique_ptr<Project> project = Project::Load(path);
        wxArrayString aside;
        if (shape.outcome == REFUSED)
        {
            EXPECT_FALSE(project);
            EXPECT_EQ(TempDir::read(path), original);
            continue;
        }
        ASSERT_TRUE(project);
        wxArrayString types = typesOf({"config"});
        FirmwareConfigItemArray items = project->CreateFirmwareConfigItems(types);
        for (FirmwareConfigItem* item : items)
            if (item->m_name == "Small injectors")
            {
                item->m_value = "smaller.quorcfg";
                item->m_editState = FirmwareConfigItem::EDIT_CHANGED;
            }
        ASSERT_TRUE(project->SaveConfig(items)) << wxJoin(project->saveProblems(), '\n');
        std::string expected = original;
        // 13 is the length of "small.quorcfg". The first match is the entry edited above, so the
        // expected text differs from the original in that one value.
        expected.replace(expected.find("small.quorcfg"), 13, "smaller.quorcfg");
        wxDir::GetAllFiles(temp.path(), &aside, "p.quorprj.unreadable-*", wxDIR_FILES);
        if (shape.outcome == KEPT)
        {
            EXPECT_EQ(TempDir::read(path), expected);
            EXPECT_TRUE(aside.empty());
            EXPECT_TRUE(presenter.infos.empty());
            continue;
        }
        // The writer may change line ends and quotes here, so the edited value is looked for
        // instead of comparing the whole file.
        EXPECT_NE(TempDir::read(path).find("path=\"smaller.quorcfg\""), std::string::npos);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(TempDir::read(aside[0]), original) << "the file as it was, byte for byte";
        ASSERT_EQ(presenter.infos.size(), 1u);
        EXPECT_TRUE(presenter.infos[0].Contains(path + ": line 8 ")) << presenter.infos[0];
        // Saving again from the same project must not make a second copy. GetAllFiles appends to
        // the array, so it is cleared before counting again.
        ASSERT_TRUE(project->SaveConfig(items));
        aside.clear();
        wxDir::GetAllFiles(temp.path(), &aside, "p.quorprj.unreadable-*", wxDIR_FILES);
        EXPECT_EQ(aside.size(), 1u) << "kept aside once";
    }
}

TEST(ProjectManager, TheRecentListKeepsTheCurrentProjectFirst)
{
    TempDir temp;
    // The loaded projects are dropped at once; just the three files on disk are needed.
    for (const char* name : {"A", "B", "C"})
        copyOfFixture(temp, wxString(name) + ".quorprj");
    const wxString recent = temp.file("RecentProjects.xml");
    const auto fileEntry = [&temp](const char* name) {
        return "<File path=\"" + temp.file(wxString(name) + ".quorprj") + "\"/>";
    };
    // Six children give three projects. The unknown element, the missing file and the second "A"
    // add none, and two problems are reported for them.
    const wxString list = "<RecentProjects>" + fileEntry("A") + fileEntry("B") + fileEntry("C") + "<Other/>" +
                          fileEntry("missing") + fileEntry("A") + "</RecentProjects>";
    temp.write("RecentProjects.xml", list.ToStdString());
    {
        // The manager lives in an inner block, so it is gone before the saved list is read below.
        ProjectManager manager(recent);
        ASSERT_EQ(manager.projects().size(), 3u);
        EXPECT_EQ(manager.problems().size(), 2u);
        EXPECT_EQ(manager.GetCurrPrj(), nullptr);
        EXPECT_EQ(ProjectManager::StatusText(manager.GetCurrPrj()), "Project: none");
        Project* c = manager.GetProjectByPath(temp.file("C.quorprj"));
        ASSERT_NE(c, nullptr);
        manager.SetCurrPrj(c);
        EXPECT_EQ(manager.projects().front(), c);
        EXPECT_EQ(ProjectManager::StatusText(manager.GetCurrPrj()), "Project: Audi S2");
        // Null is allowed and means no current project. It does not undo the order: "C" is still
        // first in the saved list.
        manager.SetCurrPrj(nullptr);
        EXPECT_EQ(manager.GetCurrPrj(), nullptr);
    }
    const std::string saved = TempDir::read(recent);
    // "C" moved to the front while "A" and "B" kept their order, and the entry of the missing file
    // is gone from the list.
    EXPECT_LT(saved.find("C.quorprj"), saved.find("A.quorprj"));
    EXPECT_LT(saved.find("A.quorprj"), saved.find("B.quorprj"));
    EXPECT_EQ(saved.find("missing"), std::string::npos);
    ProjectManager again(recent);
    ASSERT_EQ(again.projects().size(), 3u);
    EXPECT_EQ(again.projects()[0]->m_path, temp.file("C.quorprj"));
}

TEST(ProjectManager, ABrokenRecentListLoadsNothingAndIsKeptAside)
{
    TempDir temp;
    const wxString project = temp.write("A.quorprj", TempDir::read(kFixture));
    // One text breaks off inside a tag, the other is well formed but has the wrong root; both must
    // load nothing and give one problem.
    for (const char* text : {"<RecentProjects><File path=\"x\"", "<Other><File path=\"x\"/></Other>"})
    {
        const wxString recent = temp.write("RecentProjects.xml", std::string(text));
        ProjectManager manager(recent);
        EXPECT_TRUE(manager.projects().empty()) << text;
        ASSERT_EQ(manager.problems().size(), 1u);
        EXPECT_TRUE(manager.problems()[0].StartsWith(recent)) << manager.problems()[0];
        // Loading alone leaves the broken list in place; it is set aside when a new list is about
        // to replace it.
        EXPECT_EQ(TempDir::read(recent), text);
        manager.SetCurrPrj(manager.AddProject(project));
        // On the second turn a ".broken" file from the first already exists, so this also checks
        // that the newer text replaces it.
        EXPECT_EQ(TempDir::read(recent + ".broken"), text);
        EXPECT_NE(TempDir::read(recent).find("A.quorprj"), std::string::npos);
    }
    // Without a file nothing is written until a project is made current.
    TempDir empty;
    ProjectManager none(empty.file("RecentProjects.xml"));
    none.SetCurrPrj(nullptr);
    EXPECT_FALSE(wxFileName::FileExists(empty.file("RecentProjects.xml")));
}

TEST(ProjectConfigHelper, SessionParametersAreTrueUnlessZero)
{
    TempDir temp;
    DirHelper::Scope dirs;
    ConfigHelper2::Scope settings;
    temp.write("v7azu.cfg", "[sessions/params]\na=0\nb=1\nc=\n");
    // The folder has to be set, and the file written, before init, which reads the settings from
    // there.
    DirHelper::SetPath(DH_CONFIG, temp.path());
    ConfigHelper2::init();
    BoolHash params;
    // "kept" is not in the file and must survive the call, while "a" starts as true so that the
    // file's 0 is seen to overwrite it.
    params["kept"] = true;
    params["a"] = true;
    ProjectConfigHelper::getProjectParams(&params);
    EXPECT_FALSE(params["a"]);
    EXPECT_TRUE(params["b"]);
    EXPECT_TRUE(params["c"]);
    EXPECT_TRUE(params["kept"]);
    // The count shows that the call added "b" and "c" to the two entries set here and nothing
    // else.
    EXPECT_EQ(params.size(), 4u);
}
