// The settings importer on real folders: the current installation's settings, an older installation
// beside it, the backup archive written by the real zip job and read back with `unzip`, the restore of
// archives made by Python's zipfile.
#include "config/UpdateImporter.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipListing.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <cstdio>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
// The length is given because the header ends in a zero byte: 15 characters and the zero make 16.
// Built from the literal alone, the string would stop before that zero.
const std::string SQLITE_HEADER("SQLite format 3\0", 16);

/// A database file as far as the importer looks: the SQLite header and some bytes of its own.
std::string db(const std::string& tag)
{
    return SQLITE_HEADER + tag;
}

// Stands in for the windows of the importer. Caption and text are joined with "|" so that a test
// can compare a whole message as one string, and styles[i] belongs to messages[i].
class RecordingUi : public UpdateImporterUi
{
public:
    void BackupStarted(const wxString& title, const wxString& message) override
    {
        started.push_back(title + "|" + message);
    }
    void BackupProgress() override { ++pulses; }
    void BackupEnded() override { ++ended; }
    void Message(const wxString& caption, const wxString& text, long style) override
    {
        messages.push_back(caption + "|" + text);
        styles.push_back(style);
    }
    std::vector<wxString> started, messages;
    std::vector<long> styles;
    int pulses = 0, ended = 0;
};

/// Writes a zip with Python's zipfile: the members in order, names as given.
bool writeZip(const wxString& path, const std::vector<std::pair<std::string, std::string>>& members)
{
    // Holds the member files and the script, so it has to live until system() returns, which is
    // when Python has finished with them.
    const TempDir scratch;
    std::string script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n";
    // The files on disk are simply called m0, m1 and so on. The member name is passed separately,
    // so it can contain a folder or "..", which a file in the scratch folder could not carry.
    int i = 0;
    for (const auto& m : members)
    {
        const wxString part = scratch.write(wxString::Format("m%d", i++), m.second);
        // Both names go into raw Python literals in single quotes, so neither may contain a single
        // quote.
        script += "z.write(r'" + std::string(part.utf8_str()) + "', r'" + m.first + "')\n";
    }
    script += "z.close()\n";
    const wxString file = scratch.write("make.py", script);
    const std::string command =
        "/usr/bin/python3 " + ziplisting::quoted(file) + " " + ziplisting::quoted(path) + " 2>&1";
    return system(command.c_str()) == 0;
}

/// Every file below `root` with its content, by path relative to it.
std::map<wxString, std::string> tree(const wxString& root)
{
    // Keys are made by cutting off the root and one separator, so root has to come without a
    // trailing slash. Empty folders do not appear in the result.
    std::map<wxString, std::string> files;
    wxArrayString paths;
    // wxDIR_DIRS makes the search go into subfolders, and wxDIR_HIDDEN includes names that begin
    // with a dot, so hidden leftovers show up in a comparison too.
    wxDir::GetAllFiles(root, &paths, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    for (const wxString& path : paths)
        files[path.Mid(root.length() + 1)] = TempDir::read(path);
    return files;
}

// Puts two installations, "current" and "old", side by side in one temporary folder, with
// "outside" as a place that neither may reach. The importer is a single shared instance, so the
// tests work on its state through importer(), and each test has its own Scope and its own
// recording interface.
class UpdateImporterTest : public ::testing::Test
{
protected:
    UpdateImporterTest()
    {
        for (const char* folder : {"current/config/hotkeys", "old/config/hotkeys", "outside"})
            wxFileName::Mkdir(temp.file(folder), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        DirHelper::SetPath(DH_CONFIG, temp.file("current/config"));
        UpdateImporter::SetUi(&ui);
    }
    // Runs before the members are destroyed, so the importer does not keep a pointer to a ui that
    // no longer exists.
    ~UpdateImporterTest() override { UpdateImporter::SetUi(nullptr); }

    UpdateImporter& importer() { return *UpdateImporter::getInstance(); }
    wxString current(const wxString& name) const { return temp.file("current/config/" + name); }
    wxString old(const wxString& name) const { return temp.file("old/config/" + name); }
    wxString backup() const { return current(UpdateImporter::BACKUP_NAME); }

    /// Runs the backup to its end on the real worker.
    void backUp()
    {
        // CreateBackup() returns while the worker is still busy, and its end is seen only while
        // the event loop runs. The ASSERT leaves just this helper and not the test that called it,
        // so callers check the result themselves.
        importer().CreateBackup();
        ASSERT_TRUE(runEventLoopUntil([&] { return !importer().IsBackupRunning(); }, 20000));
    }

    // Declared first and therefore destroyed last, after everything that may still refer to paths
    // in it.
    TempDir temp;
    DirHelper::Scope dirs;
    UpdateImporter::Scope scope;
    RecordingUi ui;
};
} // namespace

TEST_F(UpdateImporterTest, AnInstallationIsKnownByItsProgramOrItsConfigFolder)
{
    const struct
    {
        const char* file; // made in the chosen folder ("config/" makes the folder)
        bool accepted;
    } cases[] = {
        {"quorDesk.exe", true}, {"quordesk", true}, {"config/", true},
        {"readme.txt", false},  {nullptr, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file ? c.file : "(empty folder)");
        // Gives each case a fresh state; otherwise a folder accepted in an earlier case would
        // still be set when a refused one is checked.
        UpdateImporter::Scope fresh;
        TempDir chosen;
        if (c.file && wxString(c.file).EndsWith("/"))
            wxFileName::Mkdir(chosen.file(c.file));
        else if (c.file)
            chosen.write(c.file, "x");
        // The three answers have to agree: an accepted folder is remembered and makes an update
        // necessary, a refused one leaves both untouched.
        EXPECT_EQ(importer().SetOldInstallationDir(chosen.path()), c.accepted);
        EXPECT_EQ(importer().NeedsUpdate(), c.accepted);
        EXPECT_EQ(importer().GetOldInstallationDir(), c.accepted ? chosen.path() : wxString());
    }
    // A refused folder leaves the accepted one and its lists.
    ASSERT_TRUE(importer().SetOldInstallationDir(temp.file("old")));
    TempDir nothing;
    EXPECT_FALSE(importer().SetOldInstallationDir(nothing.path()));
    EXPECT_FALSE(importer().SetOldInstallationDir(wxString()));
    EXPECT_EQ(importer().GetOldInstallationDir(), temp.file("old"));
    // The seven are the fixed settings files. They are listed even though none of them exists
    // here, and the current folder holds no database that would add to them.
    EXPECT_EQ(importer().GetConfigFiles().size(), 7u);
}

TEST_F(UpdateImporterTest, TheListsNameTheCurrentInstallationsDatabasesAndTheFixedSettingsFiles)
{
    for (const char* name : {"hotkeys/a.db", "hotkeys/b.db", "hotkeys/notes.txt", "hotkeys/sub/deep.db",
                             "ecu.db", "layout.db", "other.txt"})
        temp.write(wxString("current/config/") + name, db(name));
    // Exists in the old installation only. The lists are made from the current one, so this name
    // must not turn up.
    temp.write("old/config/only-old.db", db("old"));
    ASSERT_TRUE(importer().SetOldInstallationDir(temp.file("old")));

    const wxArrayString& hotkeys = importer().GetHotkeyFiles();
    // The order in which a folder is read is not fixed, so names found on disk are compared as
    // sets. notes.txt is no database, and deep.db lies one level too low.
    EXPECT_EQ(std::set<wxString>(hotkeys.begin(), hotkeys.end()), (std::set<wxString>{"a.db", "b.db"}));
    const wxArrayString& config = importer().GetConfigFiles();
    // Nine are the seven fixed names and the two databases ecu.db and layout.db; other.txt is left
    // out. The fixed names come first and in a fixed order, which is why they are compared as a
    // vector.
    ASSERT_EQ(config.size(), 9u);
    const std::vector<wxString> fixed = {
        "MultiGraphDesc.cfg", "gui.cfg",         "v7azu.cfg", "qdsettings.ini",
        "password.txt",       "graphcolors.xml", "maps.xml"};
    EXPECT_EQ(std::vector<wxString>(config.begin(), config.begin() + 7), fixed);
    EXPECT_EQ(std::set<wxString>(config.begin() + 7, config.end()),
              (std::set<wxString>{"ecu.db", "layout.db"}));
}

TEST_F(UpdateImporterTest, TheBackupHoldsTheCurrentFilesAndTheExitBringsTheOldOnes)
{
    temp.write("current/config/hotkeys/a.db", db("current a"));
    temp.write("current/config/hotkeys/b.db", db("current b"));
    temp.write("current/config/v7azu.cfg", "current settings");
    temp.write("current/config/gui.cfg", "current gui");
    temp.write("current/config/ecu.db", db("current ecu"));
    temp.write("old/config/hotkeys/a.db", db("old a"));
    temp.write("old/config/v7azu.cfg", "old settings");
    temp.write("old/config/password.txt", "old password");
    temp.write("old/config/ecu.db", db("old ecu"));
    temp.write("old/config/only-old.db", db("only old"));
    ASSERT_TRUE(importer().SetOldInstallationDir(temp.file("old")));

    backUp();
    EXPECT_EQ(ui.started, std::vector<wxString>{"Please wait, creating backup...|Info"});
    // The number of pulses depends on how long the worker takes, so only their presence can be
    // checked; start and end have exact values.
    EXPECT_GT(ui.pulses, 0);
    EXPECT_EQ(ui.ended, 1);
    ASSERT_EQ(ui.messages,
              std::vector<wxString>{"Information|Please restart QuorDesk to do the update process"});
    EXPECT_EQ(ui.styles[0], wxOK | wxICON_INFORMATION);
    EXPECT_TRUE(importer().IsBackupCreated());
    // A multiset also reveals a member that was stored twice. Listed settings that do not exist in
    // the current folder, such as maps.xml, are left out of the archive and do not make the backup
    // fail.
    EXPECT_EQ(ziplisting::membersOf(backup()),
              (std::multiset<std::string>{"hotkeys/a.db", "hotkeys/b.db", "v7azu.cfg", "gui.cfg", "ecu.db"}));
    EXPECT_EQ(ziplisting::memberText(backup(), "hotkeys/a.db"), db("current a"));
    EXPECT_FALSE(wxFileExists(backup() + ".part"));
    // Nothing changes before the exit.
    EXPECT_EQ(TempDir::read(current("v7azu.cfg")), "current settings");

    // Only files on the lists are taken, and only where the old installation has them. So b.db and
    // gui.cfg keep their current content, and only-old.db is not copied because it is on no list.
    EXPECT_TRUE(importer().ApplyUpdate());
    EXPECT_EQ(TempDir::read(current("hotkeys/a.db")), db("old a"));
    EXPECT_EQ(TempDir::read(current("hotkeys/b.db")), db("current b")); // not in the old installation
    EXPECT_EQ(TempDir::read(current("v7azu.cfg")), "old settings");
    EXPECT_EQ(TempDir::read(current("gui.cfg")), "current gui");
    EXPECT_EQ(TempDir::read(current("password.txt")), "old password"); // listed though missing here
    EXPECT_EQ(TempDir::read(current("ecu.db")), db("old ecu"));
    EXPECT_FALSE(wxFileExists(current("only-old.db")));

    // The restore of that backup puts the current files back.
    importer().SetRestoreBackupFlag(backup());
    EXPECT_TRUE(importer().DoRestore());
    EXPECT_EQ(TempDir::read(current("hotkeys/a.db")), db("current a"));
    EXPECT_EQ(TempDir::read(current("v7azu.cfg")), "current settings");
    EXPECT_EQ(TempDir::read(current("ecu.db")), db("current ecu"));
}

namespace {
// Returns the permission bits without the file type. If the file cannot be examined the result is
// 07777, which differs from the expected 0600, so a missing file fails the check and does not pass
// unnoticed.
mode_t permissionsOf(const wxString& path)
{
    struct stat st;
    return stat(path.fn_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}
} // namespace

TEST_F(UpdateImporterTest, TheBackupCarryingTheEcuPasswordsIsReadableByItsOwnerOnly)
{
    // Under the most open mask the backup still is the owner's alone, and so is an earlier one it replaces.
    struct MaskScope
    {
        // The mask belongs to the whole process, so it has to be put back at the end of the test,
        // also when an ASSERT leaves early. With a mask of 0 nothing is taken away from the mode a
        // file is created with, so 0600 can come only from the code that makes the backup.
        mode_t previous = umask(0);
        ~MaskScope() { umask(previous); }
    } openMask;
    temp.write("current/config/password.txt", "current password");
    ASSERT_EQ(chmod(current("password.txt").fn_str(), 0600), 0);
    temp.write("current/config/v7azu.cfg", "current settings");
    temp.write("current/config/cfgbkup.zip", "an earlier backup");
    // Lets others read the earlier backup. If the new one took over this mode, or were written
    // into the existing file, the check for 0600 would fail.
    ASSERT_EQ(chmod(backup().fn_str(), 0644), 0);
    temp.write("old/config/password.txt", "old password");
    ASSERT_TRUE(importer().SetOldInstallationDir(temp.file("old")));

    backUp();
    ASSERT_TRUE(importer().IsBackupCreated());
    EXPECT_EQ(permissionsOf(backup()), mode_t(0600));
    EXPECT_EQ(ziplisting::memberText(backup(), "password.txt"), "current password");
    // The user learns what the archive holds.
    ASSERT_EQ(ui.messages.size(), 1u);
    // The hint belongs to archives that hold password.txt; the test with no current password file
    // expects the plain restart message and nothing more.
    EXPECT_TRUE(
        ui.messages[0].Contains("holds your ECU passwords (password.txt); only your user can read it"))
        << ui.messages[0];

    ASSERT_TRUE(importer().ApplyUpdate());
    EXPECT_EQ(TempDir::read(current("password.txt")), "old password");
    // The restore brings the passwords back without opening their file to others.
    importer().SetRestoreBackupFlag(backup());
    EXPECT_TRUE(importer().DoRestore());
    EXPECT_EQ(TempDir::read(current("password.txt")), "current password");
    // The file was replaced twice, by the import and by the restore, and each replacement could
    // have widened its mode under the open mask.
    EXPECT_EQ(permissionsOf(current("password.txt")), mode_t(0600));
}

TEST_F(UpdateImporterTest, WithoutCurrentHotKeysTheBackupHasNoHotKeyEntryAndTheImportOnlyTakesSettings)
{
    temp.write("current/config/v7azu.cfg", "current settings");
    temp.write("old/config/hotkeys/a.db", db("old a"));
    temp.write("old/config/v7azu.cfg", "old settings");
    ASSERT_TRUE(importer().SetOldInstallationDir(temp.file("old")));
    backUp();
    // The hotkeys folder exists but is empty, and it must not leave an entry of its own in the
    // archive.
    EXPECT_EQ(ziplisting::membersOf(backup()), (std::multiset<std::string>{"v7azu.cfg"}));
    EXPECT_TRUE(importer().ApplyUpdate());
    EXPECT_EQ(TempDir::read(current("v7azu.cfg")), "old settings");
    // Hot-key files are imported by the names found in the current installation. With none there,
    // the old a.db is on no list and stays where it is.
    EXPECT_FALSE(wxFileExists(current("hotkeys/a.db")));
}

TEST_F(UpdateImporterTest, AFailedBackupKeepsTheEarlierOneAndTheExitImportsNothing)
{
    temp.write("current/config/v7azu.cfg", "current settings");
    temp.write("old/config/v7azu.cfg", "old settings");
    // Read back from disk, so that the later comparison is with the bytes that were really stored.
    const std::string earlier = TempDir::read(temp.write("current/config/cfgbkup.zip", "the earlier backup"));
    // The job cannot create its file: a folder stands in its place.
    wxFileName::Mkdir(backup() + ".part");
    ASSERT_TRUE(importer().SetOldInstallationDir(temp.file("old")));
    backUp();
    ASSERT_EQ(ui.messages, std::vector<wxString>{"Error|Error creating backup\nNo files will be imported"});
    EXPECT_EQ(ui.styles[0], wxCANCEL | wxICON_ERROR);
    EXPECT_EQ(ui.ended, 1);
    EXPECT_FALSE(importer().IsBackupCreated());
    // The new archive is built beside the old one under the name ending in ".part", so a failure
    // there cannot touch the earlier backup.
    EXPECT_EQ(TempDir::read(backup()), earlier);
    // The update is still wanted, so the refusal on the next line comes from the missing backup
    // and not from a forgotten folder.
    EXPECT_TRUE(importer().NeedsUpdate());
    EXPECT_FALSE(importer().ApplyUpdate());
    EXPECT_EQ(TempDir::read(current("v7azu.cfg")), "current settings");
}

TEST_F(UpdateImporterTest, FilesTheImportMustNotTakeStayAsTheyWereAndAreLogged)
{
    const std::vector<std::pair<const char*, std::string>> currentFiles = {{"v7azu.cfg", "current settings"},
                                                                           {"gui.cfg", "current gui"},
                                                                           {"ecu.db", db("current ecu")},
                                                                           {"maps.xml", "current maps"},
                                                                           {"hotkeys/a.db", db("current a")}};
    for (const auto& f : currentFiles)
        temp.write(wxString("current/config/") + f.first, f.second);
    // A link to a file outside, a damaged database, a hot-key folder that is a link out of the installation.
    const wxString secret = temp.write("outside/secret.txt", "not a setting");
    // The import must not follow this link. Otherwise the text of a file outside the installation
    // would end up in the current gui.cfg.
    ASSERT_EQ(symlink(secret.fn_str(), old("gui.cfg").fn_str()), 0);
    temp.write("old/config/ecu.db", "garbage, not a database");
    // Rmdir works because the folder is still empty, and it has to go before a link can take its
    // name.
    wxFileName::Rmdir(old("hotkeys"));
    temp.write("outside/hotkeys/a.db", db("outside a"));
    ASSERT_EQ(symlink(temp.file("outside/hotkeys").fn_str(), old("hotkeys").fn_str()), 0);
    temp.write("old/config/v7azu.cfg", "old settings");
    temp.write("old/config/maps.xml", "old maps");
    ASSERT_TRUE(importer().SetOldInstallationDir(temp.file("old")));
    backUp();
    ASSERT_TRUE(importer().IsBackupCreated());

    // Capturing starts after the backup, so the counts below cover the import alone.
    LogCapture log;
    {
        // The last file's copy fails at its rename: the current one stays whole.
        AtomicFile::ScopedFault fault([&](AtomicFile::Stage stage) {
            // Files are handled in list order. At the rename of v7azu.cfg the current file still
            // reads "current settings", so that rename passes. From then on it reads "old
            // settings", and the next rename, that of maps.xml, fails.
            return stage == AtomicFile::STAGE_RENAME && TempDir::read(current("v7azu.cfg")) == "old settings";
        });
        // A single file that was not imported makes the result false, although v7azu.cfg has been
        // replaced and stays so.
        EXPECT_FALSE(importer().ApplyUpdate());
    }
    EXPECT_EQ(TempDir::read(current("v7azu.cfg")), "old settings");
    EXPECT_EQ(TempDir::read(current("maps.xml")), "current maps");
    EXPECT_EQ(TempDir::read(current("gui.cfg")), "current gui");
    EXPECT_EQ(TempDir::read(current("ecu.db")), db("current ecu"));
    EXPECT_EQ(TempDir::read(current("hotkeys/a.db")), db("current a"));
    // Also checks the other direction: nothing was written through the link to the file outside.
    EXPECT_EQ(TempDir::read(secret), "not a setting");
    // Each refusal has its own reason in the log and appears exactly once, so a user can tell a
    // link from a damaged file or a failed replacement.
    for (const char* name :
         {"gui.cfg not imported: it is a link", "ecu.db not imported: it is not a database",
          "a.db not imported: its folder lies outside", "maps.xml not imported: cannot replace"})
        EXPECT_EQ(log.count(name), 1) << name << "\n" << log.text();
    // No temporary file is left beside the settings.
    for (const auto& f : tree(temp.file("current/config")))
        EXPECT_FALSE(f.first.Contains(".tmp-")) << f.first;
}

TEST_F(UpdateImporterTest, ARestoreOfFourFilesLogsThreeShareLinesAndThenTheEnd)
{
    for (const char* name : {"v7azu.cfg", "gui.cfg", "maps.xml", "hotkeys/a.db"})
        temp.write(wxString("current/config/") + name, "changed since");
    // A restore puts back what the archive holds and does not clear the folder first, so this file
    // has to remain.
    temp.write("current/config/kept.txt", "not in the backup");
    const wxString archive = temp.file("backup.zip");
    ASSERT_TRUE(writeZip(
        archive,
        {{"v7azu.cfg", "settings"}, {"gui.cfg", "gui"}, {"hotkeys/a.db", db("a")}, {"maps.xml", "maps"}}));
    wxString error;
    ASSERT_TRUE(UpdateImporter::CheckBackup(archive, &error)) << error;
    importer().SetRestoreBackupFlag(archive);
    ASSERT_TRUE(importer().NeedsBackupRestore());

    LogCapture log;
    EXPECT_TRUE(importer().DoRestore());
    // Each file is a quarter of the four: 25, 50 and 75 percent, in the order of the archive. The
    // fourth, maps.xml, gets no line of its own; "Backup restored" takes its place.
    const std::vector<std::string> expected = {
        "[25 %] " + std::string(current("v7azu.cfg").utf8_str()) + " restored",
        "[50 %] " + std::string(current("gui.cfg").utf8_str()) + " restored",
        "[75 %] " + std::string(current("hotkeys/a.db").utf8_str()) + " restored", "Backup restored"};
    // Only lines that contain "restored" are compared, so other log output cannot break the test
    // while the order of these lines still counts.
    std::vector<std::string> lines;
    for (const std::string& line : log.lines())
        if (line.find("restored") != std::string::npos)
            lines.push_back(line);
    EXPECT_EQ(lines, expected) << log.text();
    // Compares the whole tree and not just the four files, so a leftover from unpacking would be
    // noticed as well.
    const std::map<wxString, std::string> restored = tree(temp.file("current/config"));
    const std::map<wxString, std::string> wanted = {{"v7azu.cfg", "settings"},
                                                    {"gui.cfg", "gui"},
                                                    {"hotkeys/a.db", db("a")},
                                                    {"maps.xml", "maps"},
                                                    {"kept.txt", "not in the backup"}};
    EXPECT_EQ(restored, wanted);
}

TEST_F(UpdateImporterTest, ADamagedBackupIsRefusedWithItsReasonAndRestoresNothing)
{
    const wxString good = temp.file("good.zip");
    ASSERT_TRUE(writeZip(good, {{"v7azu.cfg", std::string(5000, 's')}, {"gui.cfg", std::string(5000, 'g')}}));
    const std::string bytes = TempDir::read(good);
    std::string flipped = bytes;
    // The first match is the name in the member's local header, ahead of the one in the central
    // directory. Adding 7 passes the name, and 20 more reaches into the bytes behind it.
    flipped[flipped.find("gui.cfg") + 7 + 20] ^= 0x55; // inside the second member's data
    const wxString empty = temp.file("empty.zip");
    ASSERT_TRUE(writeZip(empty, {}));
    // A file the restore would skip for its name made it restore nothing at the exit although the check
    // had said yes.
    const wxString above = temp.file("above.zip");
    ASSERT_TRUE(writeZip(above, {{"v7azu.cfg", "settings"}, {"../escape.txt", "escaped"}}));
    // The end record (the last 22 bytes, no comment) claims a directory of 0 bytes.
    std::string emptyDirectory = bytes;
    // In the end record the size of the directory takes four bytes from offset 12, so the bytes
    // from size - 10 to size - 7 are cleared. The number of members and the start of the directory
    // keep their values and now contradict it.
    for (size_t i = 0; i < 4; ++i)
        emptyDirectory[emptyDirectory.size() - 22 + 12 + i] = 0;
    // Names the toolkit decodes to a code beyond U+10FFFF and to a lone surrogate, which the unpacking passes
    // over: the backup was taken as whole and then restored nothing.
    const auto renamed = [&](const std::string& bytesOfName) {
        // Python writes a harmless name first, and the bytes are exchanged afterwards, so the
        // archive is valid in everything but that name.
        const wxString named = temp.file("named.zip");
        EXPECT_TRUE(writeZip(named, {{"v7azu.cfg", "settings"}, {"guiXXXX.cfg", "gui"}}));
        std::string zip = TempDir::read(named);
        // A zip holds each name twice, in the local header and in the central directory, and both
        // have to change. The replacement must be exactly four bytes long; otherwise the stored
        // name lengths and offsets would no longer fit. The search ends because a replaced name
        // does not match again.
        for (size_t at = zip.find("guiXXXX"); at != std::string::npos; at = zip.find("guiXXXX", at))
            zip.replace(at + 3, 4, bytesOfName);
        return zip;
    };
    const struct
    {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"a name beyond the last character", renamed("\xF4\x90\x80\x80"), "cannot be unpacked"},
        {"a name with a lone surrogate", renamed("\xED\xA0\x80_"), "cannot be unpacked"},
        {"not a zip", "plain text, not an archive", "not a readable zip archive"},
        {"cut in half", bytes.substr(0, bytes.size() / 2), ""},
        {"a changed byte", flipped, "damaged at gui.cfg"},
        {"no files", TempDir::read(empty), "holds no files"},
        {"an empty directory", emptyDirectory, "central directory is empty"},
        {"a name above the folder", TempDir::read(above), "cannot be unpacked under its name: ../escape.txt"},
    };
    temp.write("current/config/v7azu.cfg", "current settings");
    temp.write("current/config/gui.cfg", "current gui");
    // Taken once and compared after each case: a refused archive must change nothing, even if some
    // of its members could have been unpacked. The broken archives are written outside this
    // folder, so they do not disturb the comparison.
    const std::map<wxString, std::string> before = tree(temp.file("current/config"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString archive = temp.write(wxString("broken-") + c.name + ".zip", c.bytes);
        wxString error;
        EXPECT_FALSE(UpdateImporter::CheckBackup(archive, &error));
        EXPECT_TRUE(error.Contains(c.reason)) << error;
        EXPECT_TRUE(error.Contains(archive)) << error;
        // The flag can be set although the check has just said no, so DoRestore() has to refuse
        // the archive on its own.
        importer().SetRestoreBackupFlag(archive);
        EXPECT_FALSE(importer().DoRestore());
        EXPECT_EQ(tree(temp.file("current/config")), before);
    }
    wxString error;
    EXPECT_FALSE(UpdateImporter::CheckBackup(temp.file("missing.zip"), &error));
    EXPECT_TRUE(error.Contains("cannot be read")) << error;
}

TEST_F(UpdateImporterTest, ARestoreNeverWritesOutOfTheConfigFolder)
{
    temp.write("current/config/v7azu.cfg", "current settings");
    // An archive naming a place above the folder is not a backup of ours: nothing of it is restored.
    const wxString hostile = temp.file("hostile.zip");
    // The harmless member comes first. That v7azu.cfg keeps its content shows that the names are
    // judged before the first file is replaced, and not one at a time on the way.
    ASSERT_TRUE(writeZip(hostile, {{"v7azu.cfg", "settings"}, {"../escape.txt", "escaped"}}));
    importer().SetRestoreBackupFlag(hostile);
    EXPECT_FALSE(importer().DoRestore());
    EXPECT_EQ(TempDir::read(current("v7azu.cfg")), "current settings");
    EXPECT_FALSE(wxFileExists(temp.file("current/escape.txt")));

    // A hot-key folder that links out of the settings takes nothing; the rest is restored.
    wxFileName::Rmdir(current("hotkeys"));
    const wxString outside = temp.write("outside/a.db", db("outside a"));
    ASSERT_EQ(symlink(temp.file("outside").fn_str(), current("hotkeys").fn_str()), 0);
    const wxString linked = temp.file("linked.zip");
    ASSERT_TRUE(writeZip(linked, {{"v7azu.cfg", "settings"}, {"hotkeys/a.db", db("restored a")}}));
    importer().SetRestoreBackupFlag(linked);
    // The result is false because one file was refused, yet the others are restored. This differs
    // from the archive above, where a bad name stops the whole restore: here the archive is sound
    // and only the target folder is wrong.
    EXPECT_FALSE(importer().DoRestore());
    EXPECT_EQ(TempDir::read(current("v7azu.cfg")), "settings");
    EXPECT_EQ(TempDir::read(outside), db("outside a"));
    // No unpacking folder is left behind.
    wxArrayString left;
    wxDir::GetAllFiles(temp.file("current/config"), &left, ".restore-*", wxDIR_DIRS | wxDIR_HIDDEN);
    EXPECT_TRUE(left.empty());
    EXPECT_FALSE(wxDir(temp.file("current/config")).HasSubDirs(".restore-*"));
}
