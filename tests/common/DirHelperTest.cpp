// Folder registry: the layout under the program folder and QUORDIR_RW, which folders start-up makes,
// registering and device folders, and new file names with date, time and counter.
#include "common/DirHelper.h"
#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

TEST(DirHelper, LayoutUnderTheProgramFolder)
{
    TempDir dir;
    DirHelper::Scope scope;
    EnvScope env("QUORDIR_RW");
    const wxString p = dir.path() + "/prog";
    DirHelper::SetProgramRootDir(p);

    struct Case
    {
        int kind;
        const char* tail;
        bool made;
    };
    // The program folder's own folders come with the program; start-up makes only the writable ones.
    const Case cases[] = {
        {DH_GRAPHICS_CACHE, "/graphics/cache", true},
        {DH_WORKDIR, "/QUOR_Files", false},
        {DH_GRAPHICS, "/graphics", true},
        {DH_CONFIG, "/config", true},
        {DH_ICONS, "/graphics/icons", false},
        {DH_PROJECTS, "/quorprojects", true},
        {DH_PROGRAM, "", true},
        {DH_WEBCACHE, "/webcache", true},
        {DH_CONFIGLETS, "/configlets", false},
        {DH_CONFIGFILTERS, "/configfilters", false},
        {DH_HOTKEYS, "/config/hotkeys", true},
        {DH_DEFAULT_FW_CONFIGS, "/defaultfirmwareconfigs", false},
        {DH_WORKDIR_BASE, "/QUOR_Files", false},
        {DH_LOGS, "/logs", true},
        {DH_HELP, "/help", false},
        {DH_DEFAULT_STATEMENTS, "/config/defaultstatements", false},
        {DH_MAPS, "/graphics/cache/maps", true},
        {DH_TILES, "/graphics/cache/maps/tiles", true},
        {DH_FONTS, "/fonts", false},
        {DH_HTMLS, "/help2/htmls", false},
        {DH_FW_DESC, "/config/fw_desc", true},
        {DH_IMAGES, "/images", false},
        {DH_DATA_OVERLAY, "/datafiles", true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DirHelper::GetPath(c.kind, false), p + c.tail) << c.kind;
        EXPECT_EQ(DirHelper::GetPath(c.kind, true), p + c.tail + "/") << c.kind;
        EXPECT_EQ(wxDirExists(p + c.tail), c.made) << c.kind;
    }
    for (int kind : {20, 21, 25, -1})
    {
        EXPECT_EQ(DirHelper::GetPath(kind, true), "") << kind;
        EXPECT_EQ(DirHelper::GetPath(kind, false), "") << kind;
    }
    EXPECT_EQ(DirHelper::Separ(), "/");
}

TEST(DirHelper, WritableRootMovesWithQuordirRw)
{
    TempDir dir;
    DirHelper::Scope scope;
    const wxString p = dir.path() + "/prog";
    const wxString w = dir.path() + "/data";
    EnvScope env("QUORDIR_RW", w);
    DirHelper::SetProgramRootDir(p);

    EXPECT_EQ(DirHelper::GetPath(DH_CONFIG, false), w + "/config");
    EXPECT_EQ(DirHelper::GetPath(DH_TILES, false), w + "/graphics/cache/maps/tiles");
    EXPECT_EQ(DirHelper::GetPath(DH_LOGS, false), w + "/logs");
    EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR_BASE, false), w + "/QUOR_Files");
    EXPECT_EQ(DirHelper::GetPath(DH_ICONS, false), p + "/graphics/icons");
    EXPECT_EQ(DirHelper::GetPath(DH_PROGRAM, false), p);
    EXPECT_EQ(DirHelper::GetPath(DH_DEFAULT_STATEMENTS, false), p + "/config/defaultstatements");
    EXPECT_TRUE(wxDirExists(w + "/config/fw_desc"));
    EXPECT_FALSE(wxDirExists(p + "/config/fw_desc"));
}

TEST(DirHelper, AStartMakesNothingInTheProgramFolderApartFromTheWritableRoot)
{
    TempDir dir;
    DirHelper::Scope scope;
    const wxString p = dir.path() + "/prog";
    ASSERT_TRUE(wxMkdir(p));
    EnvScope env("QUORDIR_RW", dir.path() + "/data");
    DirHelper::SetProgramRootDir(p);

    wxDir program(p);
    wxString name;
    EXPECT_FALSE(program.GetFirst(&name, wxString(), wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN)) << name;
    EXPECT_TRUE(wxDirExists(dir.path() + "/data/logs"));
}

TEST(DirHelper, ShippedFoldersNeverBecomeTheWorkingFolder)
{
    TempDir dir;
    DirHelper::Scope scope;
    const wxString p = dir.path() + "/prog";
    const wxString w = dir.path() + "/data";
    ASSERT_TRUE(wxMkdir(p));
    ASSERT_TRUE(wxMkdir(p + "/defaultfirmwareconfigs"));
    EnvScope env("QUORDIR_RW", w);
    DirHelper::SetProgramRootDir(p);
    const wxString work = DirHelper::GetPath(DH_WORKDIR, false);

    struct Case
    {
        wxString file;
        bool shipped;
    };
    const Case cases[] = {
        {p + "/defaultfirmwareconfigs/config_1.1.90.quorcfg", true},
        {p + "/defaultfirmwareconfigs/../defaultfirmwareconfigs/a.quorcfg", true},
        {p + "/a.quorlog", true},
        {p + "/help2/htmls/page.html", true},
        {w + "/QUOR_Files/defaultfirmwareconfigs/config_1.1.90.quorcfg", false},
        {w + "/a.quorlog", false},
        {dir.path() + "/progress/a.quorlog", false},
        {dir.path() + "/elsewhere/a.quorlog", false},
    };
    for (const Case& c : cases)
    {
        const wxString folder = wxFileName(c.file).GetPath();
        EXPECT_EQ(DirHelper::IsShippedFolder(folder), c.shipped) << c.file;
        if (!c.shipped)
            ASSERT_TRUE(wxFileName::Mkdir(folder, 0755, wxPATH_MKDIR_FULL)) << folder;
        DirHelper::SetPath(DH_WORKDIR, work);
        DirHelper::SetWorkDirToFolderOf(c.file);
        EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, false), c.shipped ? work : folder) << c.file;
    }
    EXPECT_FALSE(DirHelper::IsShippedFolder(wxString()));
}

TEST(DirHelper, WithoutAWritableRootOnlyTheProgramsOwnFoldersAreShipped)
{
    TempDir dir;
    DirHelper::Scope scope;
    EnvScope env("QUORDIR_RW");
    const wxString p = dir.path() + "/prog";
    DirHelper::SetProgramRootDir(p);
    for (const char* shipped : {"/defaultfirmwareconfigs", "/help", "/fonts", "/config/defaultstatements"})
        EXPECT_TRUE(DirHelper::IsShippedFolder(p + shipped)) << shipped;
    for (const char* own : {"", "/QUOR_Files", "/config", "/logs", "/QUOR_Files/k7-1"})
        EXPECT_FALSE(DirHelper::IsShippedFolder(p + own)) << own;
}

TEST(DirHelper, TheSampleConfigurationsAreTheUsersCopiesAndKeepTheUsersEdits)
{
    TempDir dir;
    DirHelper::Scope scope;
    const wxString p = dir.path() + "/prog";
    const wxString w = dir.path() + "/data";
    ASSERT_TRUE(wxMkdir(p));
    ASSERT_TRUE(wxMkdir(p + "/defaultfirmwareconfigs"));
    dir.write("prog/defaultfirmwareconfigs/config_1.1.90.quorcfg", "shipped 1.1.90");
    dir.write("prog/defaultfirmwareconfigs/config_1.2.23.quorcfg", "shipped 1.2.23");
    EnvScope env("QUORDIR_RW", w);
    DirHelper::SetProgramRootDir(p);

    const wxString copies = w + "/QUOR_Files/defaultfirmwareconfigs/";
    EXPECT_EQ(DirHelper::UserSampleConfigs(), copies);
    EXPECT_EQ(TempDir::read(dir.file("data/QUOR_Files/defaultfirmwareconfigs/config_1.1.90.quorcfg")),
              "shipped 1.1.90");
    EXPECT_EQ(TempDir::read(dir.file("data/QUOR_Files/defaultfirmwareconfigs/config_1.2.23.quorcfg")),
              "shipped 1.2.23");

    dir.write("data/QUOR_Files/defaultfirmwareconfigs/config_1.1.90.quorcfg", "the user's");
    EXPECT_EQ(DirHelper::UserSampleConfigs(), copies);
    EXPECT_EQ(TempDir::read(dir.file("data/QUOR_Files/defaultfirmwareconfigs/config_1.1.90.quorcfg")),
              "the user's");
    EXPECT_EQ(TempDir::read(dir.file("prog/defaultfirmwareconfigs/config_1.1.90.quorcfg")), "shipped 1.1.90");
    EXPECT_FALSE(DirHelper::IsShippedFolder(copies));
}

TEST(DirHelper, ARelativeWritableRootIsTakenFromTheStartFolderOnce)
{
    TempDir dir;
    DirHelper::Scope scope;
    const wxString before = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(dir.path()));
    EnvScope env("QUORDIR_RW", "run/../root");
    DirHelper::SetProgramRootDir(dir.path() + "/prog");
    // A later change of the current folder moves nothing.
    wxSetWorkingDirectory(before);

    EXPECT_EQ(DirHelper::GetPath(DH_CONFIG, false), dir.path() + "/root/config");
    EXPECT_EQ(DirHelper::GetPath(DH_LOGS, false), dir.path() + "/root/logs");
    EXPECT_TRUE(wxDirExists(dir.path() + "/root/config/fw_desc"));
}

TEST(DirHelper, ScopeRestoresThePreviousRegistry)
{
    TempDir dir;
    DirHelper::Scope outer;
    EnvScope env("QUORDIR_RW");
    DirHelper::SetProgramRootDir(dir.path());
    {
        DirHelper::Scope inner;
        EXPECT_EQ(DirHelper::GetPath(DH_CONFIG, false), "");
    }
    EXPECT_EQ(DirHelper::GetPath(DH_CONFIG, false), dir.path() + "/config");
}

TEST(DirHelper, SetPathRegistersOnlyFoldersThatExistOrCanBeMade)
{
    TempDir dir;
    DirHelper::Scope scope;
    const wxString old = dir.path() + "/old";
    DirHelper::SetPath(DH_WORKDIR, old);
    EXPECT_TRUE(wxDirExists(old));
    EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, false), old);

    DirHelper::SetPath(DH_WORKDIR, dir.path() + "/missing/child");
    EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, false), old);
    EXPECT_FALSE(wxDirExists(dir.path() + "/missing"));
}

TEST(DirHelper, DeviceFolder)
{
    TempDir dir;
    DirHelper::Scope scope;
    DirHelper::SetPath(DH_WORKDIR_BASE, dir.path());
    DirHelper::SetPath(DH_WORKDIR, dir.path());

    struct Case
    {
        const char* serial;
        const char* name;
    };
    const Case refused[] = {{"", "unknown"}, {"1234", ""}, {"12/../..", "x"}, {"12", "../../etc"}};
    for (const Case& c : refused)
    {
        DirHelper::setLogdirPath(c.serial, c.name);
        EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, false), dir.path()) << c.serial << " " << c.name;
    }

    DirHelper::setLogdirPath("R1234", "unknown");
    EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, false), dir.path() + "/unknown-R1234");
    EXPECT_TRUE(wxDirExists(dir.path() + "/unknown-R1234"));
}

TEST(DirHelper, MakingFolders)
{
    TempDir dir;
    EXPECT_FALSE(DirHelper::MkDir(dir.path()));
    EXPECT_TRUE(DirHelper::MkDir(dir.path() + "/one"));
    EXPECT_FALSE(DirHelper::MkDir(dir.path() + "/one"));
    EXPECT_FALSE(DirHelper::MkDir(dir.path() + "/no/such/parent"));
    EXPECT_FALSE(wxDirExists(dir.path() + "/no"));

    DirHelper::CheckDir(dir.path() + "/a//b/c/");
    EXPECT_TRUE(wxDirExists(dir.path() + "/a/b/c"));
}

TEST(DirHelper, NewFileNames)
{
    TempDir dir;
    const wxString folder = dir.path() + "/";
    const wxDateTime at(13, wxDateTime::Mar, 2015, 14, 5, 9);
    struct Case
    {
        const char* file;
        bool withTime, withDate;
        const char* expected;
    };
    const Case cases[] = {
        {"cfg.msq", true, true, "cfg-2015.03.13-14.05.09.msq"},
        {"cfg.msq", false, true, "cfg-2015.03.13.msq"},
        {"cfg.msq", true, false, "cfg-14.05.09.msq"},
        {"cfg.msq", false, false, "cfg.msq"},
        {"noext", false, true, "noext-2015.03.13"},
        {"/some/where/else/log.csv", false, true, "log-2015.03.13.csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirHelper::CreateNewFileName(c.file, folder, c.withTime, c.withDate, at),
                  folder + c.expected)
            << c.file;

    dir.write("cfg-2015.03.13.msq", "x");
    dir.write("cfg-2015.03.13-0.msq", "x");
    EXPECT_EQ(DirHelper::CreateNewFileName("cfg.msq", folder, false, true, at),
              folder + "cfg-2015.03.13-1.msq");
}

TEST(DirHelper, ProgramFolderKindsSeeTheDataFileOverlayFirst)
{
    TempDir dir;
    DirHelper::Scope scope;
    const wxString p = dir.path() + "/prog";
    const wxString w = dir.path() + "/data";
    EnvScope env("QUORDIR_RW", w);
    DirHelper::SetProgramRootDir(p);
    const wxString overlay = w + "/datafiles";

    // The overlay repeats the layout of the program folder and of the writable root's folders.
    const std::pair<wxString, wxString> folders[] = {
        {p, overlay},
        {p + "/", overlay},
        {p + "/defaultfirmwareconfigs/", overlay + "/defaultfirmwareconfigs"},
        {p + "/config/defaultstatements", overlay + "/config/defaultstatements"},
        {p + "x/config", ""},
        {w + "/config", overlay + "/config"},
        {w + "x/config", ""},
        {overlay + "/config", ""},
        {"", ""},
    };
    for (const auto& [folder, expected] : folders)
        EXPECT_EQ(DirHelper::OverlayFolderOf(folder), expected) << folder;

    // A folder scan sees both folders, the overlay's file on the same name.
    const wxString statements = DirHelper::GetPath(DH_DEFAULT_STATEMENTS, true);
    ASSERT_TRUE(wxFileName::Mkdir(overlay + "/config/defaultstatements", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    // The shipped folder comes with the program, not from start-up.
    ASSERT_TRUE(wxFileName::Mkdir(statements, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    for (const wxString& file :
         {statements + "a.sql", statements + "b.sql", overlay + "/config/defaultstatements/b.sql",
          overlay + "/config/defaultstatements/c.sql", statements + "d.txt"})
        ASSERT_TRUE(wxFile().Create(file));
    const std::map<wxString, wxString> expected = {{"a.sql", statements + "a.sql"},
                                                   {"b.sql", overlay + "/config/defaultstatements/b.sql"},
                                                   {"c.sql", overlay + "/config/defaultstatements/c.sql"}};
    EXPECT_EQ(DirHelper::ListFiles(statements, "*.sql"), expected);
    EXPECT_EQ(DirHelper::FindFile(DH_DEFAULT_STATEMENTS, "b.sql"),
              overlay + "/config/defaultstatements/b.sql");
    EXPECT_EQ(DirHelper::FindFile(DH_DEFAULT_STATEMENTS, "a.sql"), statements + "a.sql");
    EXPECT_EQ(DirHelper::FindFile(DH_DEFAULT_STATEMENTS, "none.sql"), statements + "none.sql");

    // The writable root's configuration folder (where the descriptions are) sees the overlay too.
    ASSERT_TRUE(wxFileName::Mkdir(overlay + "/config", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFile().Create(overlay + "/config/k7.ini"));
    EXPECT_EQ(DirHelper::FindFile(DH_CONFIG, "k7.ini"), overlay + "/config/k7.ini");
    EXPECT_EQ(DirHelper::FindFile(DH_CONFIG, "other.ini"), DirHelper::GetPath(DH_CONFIG, true) + "other.ini");

    // A folder set directly (outside the program folder) is read as it is.
    TempDir own;
    DirHelper::SetPath(DH_DEFAULT_STATEMENTS, own.path());
    EXPECT_EQ(DirHelper::FindFile(DH_DEFAULT_STATEMENTS, "b.sql"), own.path() + "/b.sql");
    EXPECT_TRUE(DirHelper::ListFiles(own.path(), "*.sql").empty());
}

// $HOME is outside text: a relative one (or none) never becomes the home folder the program lists, keeps a
// file in or starts a dialog at; the account's own home from the password database is taken instead.
TEST(DirHelper, TheHomeFolderIsAlwaysAnAbsolutePath)
{
    TempDir dir;
    struct Case
    {
        const char* what;
        wxString home; ///< $HOME, unset when null
        bool set;
        bool taken; ///< $HOME itself is the home folder
    };
    const Case cases[] = {
        {"an absolute home", dir.path(), true, true}, {"a relative home", "relative/home", true, false},
        {"the start folder", ".", true, false},       {"a tilde", "~", true, false},
        {"an empty home", "", true, false},           {"no home", "", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EnvScope home("HOME");
        if (c.set)
            home.set(c.home);
        const wxString folder = DirHelper::HomeFolder();
        if (c.taken)
            EXPECT_EQ(folder, c.home);
        else
            EXPECT_TRUE(folder.empty() || (folder.StartsWith("/") && folder != c.home)) << folder;
    }
}
