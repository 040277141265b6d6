#include "config/ConfigFile.h"
#include "common/AtomicFile.h"
#include "common/TextChars.h"
#include "config/ConfigHashHelper.h"
#include "tests/config/ConfigTestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <string>
#include <utility>
#include <vector>

namespace {
/// Assertions of the window library seen since the test last reset the count.
int* assertionCount()
{
    static int count = 0;
    return &count;
}
} // namespace

TEST(ConfigFile, MissingFileIsCreatedEmptyAndReadsDefaults)
{
    TempDir dir;
    ConfigFile cfg(dir.file("v7azu.cfg"));
    EXPECT_TRUE(wxFileName::FileExists(dir.file("v7azu.cfg")));
    EXPECT_EQ(cfg.read("port", "COM2"), "COM2");
    EXPECT_EQ(cfg.read("timeout", 10L), 10);
    EXPECT_EQ(cfg.getPath(), "");
}

TEST(ConfigFile, TypedReads)
{
    TempDir dir;
    wxString path = dir.write("s.cfg", "n=abc\nz=0\ntwo=2\nyes=yes\nd=47.25\nblank=12 \nn2=-7\n");
    ConfigFile cfg(path);
    struct Case
    {
        const char* key;
        long def;
        long expect;
    } longs[] = {{"n", 5, 5}, {"n2", 5, -7}, {"blank", 3, 3}, {"missing", 9, 9}};
    for (const auto& c : longs)
        EXPECT_EQ(cfg.read(c.key, c.def), c.expect) << c.key;
    bool flag = true;
    EXPECT_TRUE(cfg.read("z", &flag, true));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(cfg.read("two", &flag, false));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(cfg.read("yes", &flag, false));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(cfg.read("yes", true));
    EXPECT_DOUBLE_EQ(cfg.read("d", 0.0), 47.25);
    long untouched = 42;
    EXPECT_FALSE(cfg.read("n", &untouched));
    EXPECT_EQ(untouched, 42);
}

TEST(ConfigFile, DollarTextsAreNotExpanded)
{
    TempDir dir;
    setenv("QUORTEST_VAR", "expanded", 1);
    wxString path = dir.write("s.cfg", "p=$QUORTEST_VAR/x\n");
    ConfigFile cfg(path);
    EXPECT_EQ(cfg.read("p", ""), "$QUORTEST_VAR/x");
    cfg.write("q", wxString("${HOME}/logs"));
    ASSERT_TRUE(cfg.save());
    ConfigFile again(path);
    EXPECT_EQ(again.read("q", ""), "${HOME}/logs");
}

TEST(ConfigFile, GetValueAndSaveValueKeepCurrentGroup)
{
    TempDir dir;
    wxString path = dir.write("s.cfg", "[other]\nk=v\n");
    ConfigFile cfg(path);
    cfg.setPath("/mine");
    EXPECT_EQ(cfg.getValue("/other", "k", "d"), "v");
    EXPECT_EQ(cfg.getPath(), "/mine");
    cfg.write("pending", wxString("written-before"));
    EXPECT_TRUE(cfg.saveValue("/other", "k2", "v2"));
    EXPECT_EQ(cfg.getPath(), "/mine");
    ConfigFile reread(path);
    EXPECT_EQ(reread.getValue("/mine", "pending", ""), "written-before");
    EXPECT_EQ(reread.getValue("/other", "k2", ""), "v2");
}

TEST(ConfigFile, FileLayoutRootEntriesFirstThenGroups)
{
    TempDir dir;
    wxString path = dir.file("s.cfg");
    {
        ConfigFile cfg(path);
        cfg.setPath("/communication/serial");
        cfg.write("baudrate", 19200);
        cfg.write("useFixedBaudrate", false);
        cfg.setPath("/");
        cfg.write("port", wxString("COM3"));
        ASSERT_TRUE(cfg.save());
    }
    EXPECT_EQ(TempDir::read(path), "port=COM3\n[communication]\n[communication/serial]\nbaudrate=19200\n"
                                   "useFixedBaudrate=0\n");
}

TEST(ConfigFile, EnumerationAndEntryTypes)
{
    TempDir dir;
    wxString path = dir.write("s.cfg", "[g]\na=1\nb=2\n[g/sub]\nc=3\n");
    ConfigFile cfg(path);
    cfg.setPath("/g");
    EXPECT_EQ(cfg.getNumberOfEntries(false), 2u);
    EXPECT_EQ(cfg.getNumberOfEntries(true), 3u);
    wxString name;
    long index = 0;
    std::vector<wxString> names;
    for (bool more = cfg.getFirstEntry(name, index); more; more = cfg.getNextEntry(name, index))
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<wxString>{"a", "b"}));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(name, "b");
    EXPECT_EQ(cfg.getEntryType("a"), wxConfigBase::Type_String);
    EXPECT_EQ(cfg.getEntryType("zz"), wxConfigBase::Type_Unknown);
    EXPECT_TRUE(cfg.hasEntry("a"));
}

TEST(ConfigFile, FailedSaveReportsFalseAndKeepsOldBytes)
{
    TempDir dir;
    const std::string original = "[g]\nkept=1\n";
    wxString path = dir.write("s.cfg", original);
    ConfigFile cfg(path);
    cfg.write("/g/new", wxString("x"));
    {
        AtomicFile::ScopedFault fault([](AtomicFile::Stage s) { return s == AtomicFile::STAGE_RENAME; });
        EXPECT_FALSE(cfg.save());
        EXPECT_FALSE(cfg.saveValue("/g", "other", "y"));
    }
    EXPECT_EQ(TempDir::read(path), original);
    EXPECT_TRUE(cfg.save());
    EXPECT_NE(TempDir::read(path).find("new=x"), std::string::npos);
}

TEST(ConfigFile, DestroyWithoutSaveLeavesFile)
{
    TempDir dir;
    wxString path = dir.write("s.cfg", "a=1\n");
    {
        ConfigFile cfg(path);
        cfg.write("a", 2);
    }
    EXPECT_EQ(TempDir::read(path), "a=1\n");
}

TEST(ConfigHelper2, RegistryOpensOncePerIdAndCleansUp)
{
    ConfigFolders folders;
    EXPECT_EQ(ConfigHelper2::getConfigFile(0), folders.config("v7azu.cfg"));
    EXPECT_EQ(ConfigHelper2::getConfigFile(1), folders.config("gui.cfg"));
    ConfigBase* first = ConfigHelper2::getConfig(0);
    EXPECT_EQ(first, ConfigHelper2::getConfig(0));
    EXPECT_NE(first, ConfigHelper2::getConfig(1));
    first->write("/x", wxString("unsaved"));
    ConfigHelper2::cleanup();
    EXPECT_EQ(TempDir::read(folders.config("v7azu.cfg")), "");
}

TEST(ConfigHelper2, EntryHashCopiesGroupAndKeepsOtherKeys)
{
    ConfigFolders folders;
    folders.temp().write("config/v7azu.cfg", "[torque]\na=1\nb=two\n[empty]\n");
    StringHash out;
    out["a"] = "old";
    out["keep"] = "k";
    ConfigHelper2::getConfig(0)->setPath("/elsewhere");
    ConfigHelper2::getEntryHash("/empty", out);
    EXPECT_EQ(out.size(), 2u);
    ConfigHelper2::getEntryHash("/torque", out);
    std::map<wxString, wxString> sorted;
    for (const auto& entry : out)
        sorted[entry.first] = entry.second;
    const std::map<wxString, wxString> expected{{"a", "1"}, {"b", "two"}, {"keep", "k"}};
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(ConfigHelper2::getConfig(0)->getPath(), "/elsewhere");
}

TEST(ConfigHashHelper, RoundTripAndTypedDefaults)
{
    TempDir dir;
    wxString path = dir.write("gui.cfg", "[autosaveddata/Editor]\nstayontop=0\ncount=notanumber\n");
    ConfigFile cfg(path);
    wxVariantHash values;
    values["stayontop"] = wxVariant(true);
    values["count"] = wxVariant(7L);
    values["ratio"] = wxVariant(0.5);
    values["title"] = wxVariant(wxString("dflt"));
    ConfigHashHelper::GetValues("Editor", values, &cfg);
    EXPECT_FALSE(values["stayontop"].GetBool());
    EXPECT_EQ(values["count"].GetLong(), 7);
    EXPECT_DOUBLE_EQ(values["ratio"].GetDouble(), 0.5);
    EXPECT_EQ(values["title"].GetString(), "dflt");
    EXPECT_EQ(cfg.getPath(), "/autosaveddata/Editor");

    values["count"] = wxVariant(12L);
    values["isToggleSymbols"] = wxVariant(true);
    ASSERT_TRUE(ConfigHashHelper::SaveValues("Editor", values, &cfg));
    ConfigFile reread(path);
    wxVariantHash back;
    back["count"] = wxVariant(0L);
    back["isToggleSymbols"] = wxVariant(false);
    ConfigHashHelper::GetValues("Editor", back, &reread);
    EXPECT_EQ(back["count"].GetLong(), 12);
    EXPECT_TRUE(back["isToggleSymbols"].GetBool());

    wxVariantHash none;
    ConfigHashHelper::GetValues(static_cast<wxObject*>(nullptr), none, &reread);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(reread.getPath(), "/autosaveddata");
}

TEST(ConfigFile, UnreadableFileIsNeverOverwritten)
{
    TempDir dir;
    // A folder where the file should be: it exists but cannot be read as a file.
    wxFileName::Mkdir(dir.file("v7azu.cfg"));
    ConfigFile cfg(dir.file("v7azu.cfg"));
    EXPECT_EQ(cfg.read("port", "COM2"), "COM2");
    cfg.write("port", wxString("COM9"));
    EXPECT_FALSE(cfg.save());
    EXPECT_TRUE(wxFileName::DirExists(dir.file("v7azu.cfg")));
}

// A settings file that is not UTF-8 (edited by hand, or written in an 8-bit code page) once read as empty
// and the next save wiped every entry. Each line is kept through a save, and reads back as it was read.
TEST(ConfigFile, BytesThatAreNoUtf8LoseNoEntryThroughASave)
{
    struct Case
    {
        const char* name;
        const char* value;    // bytes of the value of "b"
        const char* expected; // what "b" reads as, in UTF-8
    } cases[] = {
        {"Latin-1 letter", "caf\xE9", "caf\xEF\xBF\xBD"},
        {"byte 0xFF", "\xFF", "\xEF\xBF\xBD"},
        {"four bytes above U+10FFFF", "\xF4\xA4\x9C\x90x",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"},
        {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"UTF-8 as it should be", "caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.write("v7azu.cfg", std::string("port=COM3\nb=") + c.value +
                                                         "\n[communication/serial]\nbaudrate=38400\n");
        {
            ConfigFile cfg(path);
            EXPECT_EQ(cfg.read("b", wxString()), wxString::FromUTF8(c.expected));
            cfg.write("port", wxString("COM4"));
            ASSERT_TRUE(cfg.save());
        }
        ConfigFile again(path);
        EXPECT_EQ(again.read("port", wxString()), "COM4");
        EXPECT_EQ(again.read("b", wxString()), wxString::FromUTF8(c.expected));
        EXPECT_EQ(again.read("/communication/serial/baudrate", 0L), 38400);
    }
}

// A run of bytes that is no UTF-8 in one entry of a settings file changes only itself: the file read and
// saved back with every value handed back as it was read keeps every byte, the run too, and a correct
// "/home/j\u00fcrgen" beside it is read as it is (read as ISO-8859-1, it was saved back as
// "j\u00c3\u00bcrgen").
TEST(ConfigFile, AValidEntryBesideBytesThatAreNoUtf8IsSavedBackByteForByte)
{
    for (const std::string bad : {"\xFF", "\xF4\x90\x80\x80", "\xED\xA0\x80", "\xE9", "\xC3", "\xC0\xAF"})
    {
        SCOPED_TRACE(testing::PrintToString(bad));
        TempDir dir;
        const std::string body = "port=COM3\nviewer=/home/j\xC3\xBCrgen/viewer\nb=a" + bad +
                                 "z\n; m\xC3\xBCnchen\n[communication/serial]\nbaudrate=38400\n";
        const wxString path = dir.write("v7azu.cfg", body);
        {
            ConfigFile cfg(path);
            EXPECT_EQ(cfg.read("viewer", wxString()), wxString::FromUTF8("/home/j\xC3\xBCrgen/viewer"));
            const std::string b = "a" + bad + "z";
            EXPECT_EQ(cfg.read("b", wxString()), TextChars::fromUtf8Replacing(b.data(), b.size()));
            for (const char* key : {"viewer", "b"})
                cfg.write(key, cfg.read(key, wxString()));
            EXPECT_TRUE(cfg.saveValue("/communication/serial", "baudrate",
                                      cfg.getValue("/communication/serial", "baudrate", wxString())));
            cfg.write("port", wxString("COM4"));
            ASSERT_TRUE(cfg.save());
        }
        std::string expected = body;
        expected.replace(0, 9, "port=COM4");
        EXPECT_EQ(TempDir::read(path), expected);
    }
}

// A long file read and saved back whole: a character wherever it falls (across any buffer's end the reader
// may read in) reads as itself beside a byte that is no UTF-8, and every byte comes back.
TEST(ConfigFile, ALongFileBesideBytesThatAreNoUtf8IsReadWholeAndSavedBackByteForByte)
{
    for (size_t pad : {1000u, 1017u, 1018u, 1019u, 1020u, 4090u, 4091u, 4092u, 70000u})
    {
        SCOPED_TRACE(pad);
        TempDir dir;
        const std::string body = "pad=" + std::string(pad, 'x') +
                                 "\nviewer=/home/j\xC3\xBCrgen/v\xE2\x82\xAC\xF0\x9F\x98\x80" +
                                 std::string(pad % 7, 'y') + "\nb=a\xFFz\nport=COM3\n";
        const wxString path = dir.write("v7azu.cfg", body);
        {
            ConfigFile cfg(path);
            EXPECT_EQ(cfg.read("viewer", wxString()),
                      wxString::FromUTF8("/home/j\xC3\xBCrgen/v\xE2\x82\xAC\xF0\x9F\x98\x80") +
                          wxString('y', pad % 7));
            cfg.write("port", wxString("COM4"));
            ASSERT_TRUE(cfg.save());
        }
        std::string expected = body;
        expected.replace(expected.find("port=COM3"), 9, "port=COM4");
        EXPECT_EQ(TempDir::read(path), expected);
    }
}

// A file that holds no settings at all (random bytes, or a first line the reader cannot take) is moved
// aside whole and the first start's text takes its place; a file with some damaged lines is not.
namespace {
int TakeAsideCount(const wxString& folder)
{
    wxArrayString copies;
    wxDir::GetAllFiles(folder, &copies, "v7azu.cfg.unreadable-*");
    return static_cast<int>(copies.size());
}
} // namespace

TEST(ConfigFile, AFileOfGarbageIsSetAsideWholeAndTheFirstStartsTextTakesItsPlace)
{
    std::string random;
    for (int i = 0; i < 2000; ++i)
        random += static_cast<char>((i * 7919 + 13) % 256);
    struct Case
    {
        const char* name;
        std::string bytes;
        bool setAside;
    } cases[] = {
        {"random bytes", random, true},
        {"a first line the reader stops at", std::string("\x00\x07\nport=COM3\n[a]\nx=1\n", 21), true},
        {"one damaged line among settings", std::string("port=COM3\n\x01\x02\x03garbage\xFF\nx=1\n", 26),
         false},
        {"a NUL byte after settings", std::string("port=COM3\n[a]\nwidth=1\x00\x07\nheight=2\n", 31), false},
    };
    const std::string fresh = "comm_enabled=0\n[devices/k7]\ngroupFile=groups.db\n";
    ConfigFile::TakeSetAside();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RecordingPresenter presenter;
        ErrorPresenter::Scoped scope(presenter);
        const wxString path = dir.write("v7azu.cfg", c.bytes);
        ConfigFile cfg(path, fresh);
        const std::vector<ConfigFile::SetAside> aside = ConfigFile::TakeSetAside();
        wxArrayString copies;
        wxDir::GetAllFiles(dir.path(), &copies, "v7azu.cfg.unreadable-*");
        if (!c.setAside)
        {
            EXPECT_TRUE(aside.empty());
            EXPECT_TRUE(copies.empty());
            EXPECT_EQ(cfg.read("port", wxString()), "COM3") << "what could be read is read";
            continue;
        }
        ASSERT_EQ(aside.size(), 1u);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(aside[0].path, path);
        EXPECT_EQ(aside[0].keptAs, copies[0]);
        std::string kept, now;
        ASSERT_TRUE(AtomicFile::readAll(copies[0], kept, 1 << 20, nullptr));
        EXPECT_EQ(kept, c.bytes) << "the file as it was, byte for byte";
        ASSERT_TRUE(AtomicFile::readAll(path, now, 1 << 20, nullptr));
        EXPECT_EQ(now, fresh);
        EXPECT_EQ(cfg.getValue("/", "comm_enabled", "1"), "0");
        EXPECT_EQ(cfg.getValue("/devices/k7", "groupFile", ""), "groups.db");
        EXPECT_TRUE(presenter.errors.empty()) << "the start tells of it in one box of its own";
        cfg.write("port", wxString("COM4"));
        EXPECT_TRUE(cfg.save());
        EXPECT_EQ(TakeAsideCount(dir.path()), 1) << "the copy is made once";
    }
}

// A settings file with lines the reader cannot take was read without a word, and a NUL byte (a garbage
// file) stops the reader: the first save then lost every line after it. The user is told once, naming the
// file; a file whose save would lose lines is kept as it was beside the new one.
TEST(ConfigFile, AFileNotReadWholeIsToldOnceAndNothingOfItIsLost)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* problem; // part of what the user is told
        bool lost;           // the reader drops lines: the first save keeps a copy
        const char* kept;    // a line the saved file keeps when nothing is lost
    } cases[] = {
        {"a line without =", "port=COM3\n[layout]\nwidth=900\nthis garbage is no entry\nheight=700\n",
         "line 4", false, "this garbage is no entry"},
        {"garbage in a line", std::string("port=COM3\n\x01\x02\x03garbage\xFF\n", 22), "line 2", false,
         "garbage"},
        {"a cut group line", "port=COM3\n[layout\nwidth=900\n", "unexpected character", false, "[layout"},
        // The reader takes text up to a NUL byte and not a line beyond it.
        {"a NUL byte", std::string("port=COM3\n[a]\nwidth=1\x00\x07\nheight=2\n[b]\nx=1\n", 34), "line 3",
         true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RecordingPresenter presenter;
        ErrorPresenter::Scoped scope(presenter);
        const wxString path = dir.write("gui.cfg", c.bytes);
        {
            ConfigFile cfg(path);
            EXPECT_EQ(cfg.read("port", wxString()), "COM3") << "what could be read is read";
            ASSERT_EQ(presenter.errors.size(), 1u);
            EXPECT_NE(presenter.errors[0].find(path), wxString::npos) << presenter.errors[0];
            EXPECT_NE(presenter.errors[0].find(c.problem), wxString::npos) << presenter.errors[0];
            cfg.write("port", wxString("COM4"));
            ASSERT_TRUE(cfg.save());
            ASSERT_TRUE(cfg.save()) << "a second save writes over its own file only";
        }
        wxArrayString aside;
        wxDir::GetAllFiles(dir.path(), &aside, "gui.cfg.unreadable-*");
        if (c.lost)
        {
            ASSERT_EQ(aside.size(), 1u);
            std::string kept;
            ASSERT_TRUE(AtomicFile::readAll(aside[0], kept, 1 << 20, nullptr));
            EXPECT_EQ(kept, c.bytes) << "the file as it was, byte for byte";
        }
        else
        {
            EXPECT_TRUE(aside.empty()) << "the lines it cannot take stay in the file";
            std::string now;
            ASSERT_TRUE(AtomicFile::readAll(path, now, 1 << 20, nullptr));
            EXPECT_NE(now.find(c.kept), std::string::npos);
        }

        ConfigFile again(path);
        EXPECT_EQ(again.read("port", wxString()), "COM4");
        EXPECT_EQ(presenter.errors.size(), 1u) << "told once a run";
    }

    // A file read whole says nothing and leaves no copy.
    TempDir dir;
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scope(presenter);
    const wxString path =
        dir.write("v7azu.cfg", "; a comment\nport=COM3\n\n[communication/serial]\nbaudrate=19200\n");
    ConfigFile cfg(path);
    EXPECT_TRUE(cfg.save());
    EXPECT_TRUE(presenter.errors.empty());
    wxArrayString aside;
    wxDir::GetAllFiles(dir.path(), &aside, "v7azu.cfg.*");
    EXPECT_TRUE(aside.empty());
}

TEST(ConfigFile, AFileTooLargeToReadIsToldAndNeverWrittenOver)
{
    TempDir dir;
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scope(presenter);
    const wxString path = dir.write("v7azu.cfg", std::string(AtomicFile::MAX_SETTINGS_BYTES + 1, 'x'));
    ConfigFile cfg(path);
    ASSERT_EQ(presenter.errors.size(), 1u);
    EXPECT_NE(presenter.errors[0].find(path), wxString::npos) << presenter.errors[0];
    cfg.write("port", wxString("COM9"));
    EXPECT_FALSE(cfg.save());
    EXPECT_EQ(wxFileName::GetSize(path), wxULongLong(AtomicFile::MAX_SETTINGS_BYTES + 1));
}

// The settings reader trips an assertion (a message box in the program) on a group named a second time.
// Every entry of every place a group is named is read into the group; a key named in both places reads
// as the later one, as a key named twice in one group does. The file saved names each group once, and the
// file as it was is told and kept beside it.
TEST(ConfigFile, AGroupNamedTwiceIsReadWholeWithoutAnAssertion)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<std::pair<const char*, const char*>> values; // key (full path) and what it reads
        const char* once;                                        // a group line the saved file has once
    } cases[] = {
        {"two places",
         "[a]\nx=1\n[b]\ny=2\n[a]\nz=3\n",
         {{"/a/x", "1"}, {"/a/z", "3"}, {"/b/y", "2"}},
         "[a]"},
        {"a key in both places", "[a]\nx=1\n[b]\ny=2\n[a]\nx=4\n", {{"/a/x", "4"}, {"/b/y", "2"}}, "[a]"},
        {"spelled as another path",
         "[a]\nx=1\n[/a/]\ny=2\n[a/b]\nq=1\n[a//b]\nr=2\n",
         {{"/a/x", "1"}, {"/a/y", "2"}, {"/a/b/q", "1"}, {"/a/b/r", "2"}},
         "[a]"},
        {"a subgroup between",
         "[a/b]\nq=1\n[a]\nr=2\n[a/b]\ns=3\n",
         {{"/a/b/q", "1"}, {"/a/b/s", "3"}, {"/a/r", "2"}},
         "[a/b]"},
        {"the root between",
         "[a]\nx=1\n[]\nroot=1\n[a]\ny=2\n[]\nother=2\n",
         {{"/a/x", "1"}, {"/a/y", "2"}, {"/root", "1"}, {"/other", "2"}},
         "[a]"},
        {"in another case", "[Ab]\nx=1\n[aB]\ny=2\n", {{"/Ab/x", "1"}, {"/ab/y", "2"}}, "[Ab]"},
        {"carriage returns",
         "[a]\r\nx=1\r\n[b]\ry=2\r[a]\r\nz=3",
         {{"/a/x", "1"}, {"/a/z", "3"}, {"/b/y", "2"}},
         "[a]"},
    };
    int assertions = 0;
    const wxAssertHandler_t previous = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++*assertionCount(); });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        *assertionCount() = 0;
        TempDir dir;
        RecordingPresenter presenter;
        ErrorPresenter::Scoped scope(presenter);
        const wxString path = dir.write("v7azu.cfg", c.bytes);
        {
            ConfigFile cfg(path);
            for (const auto& value : c.values)
                EXPECT_EQ(cfg.read(value.first, wxString("(none)")), value.second) << value.first;
            cfg.write("/a/added", wxString("5"));
            ASSERT_TRUE(cfg.save());
        }
        std::string saved;
        ASSERT_TRUE(AtomicFile::readAll(path, saved, 1 << 20, nullptr));
        const std::string line = std::string(c.once);
        size_t count = 0;
        for (size_t at = saved.find(line); at != std::string::npos; at = saved.find(line, at + 1))
            if ((at == 0 || saved[at - 1] == '\n' || saved[at - 1] == '\r') &&
                (at + line.size() == saved.size() || saved[at + line.size()] == '\n' ||
                 saved[at + line.size()] == '\r'))
                ++count;
        EXPECT_EQ(count, 1u) << saved;
        ConfigFile::TakeSetAside();
        ConfigFile again(path);
        for (const auto& value : c.values)
            EXPECT_EQ(again.read(value.first, wxString("(none)")), value.second) << value.first;
        EXPECT_EQ(again.read("/a/added", wxString()), "5");
        EXPECT_TRUE(ConfigFile::TakeSetAside().empty());
        wxArrayString aside;
        wxDir::GetAllFiles(dir.path(), &aside, "v7azu.cfg.unreadable-*");
        // The save moves lines and leaves the group's second line out.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(TempDir::read(aside[0]), c.bytes);
        ASSERT_EQ(presenter.errors.size(), 1u);
        EXPECT_NE(presenter.errors[0].find(path), wxString::npos) << presenter.errors[0];
        EXPECT_NE(presenter.errors[0].find(" again, as line "), wxString::npos) << presenter.errors[0];
        assertions += *assertionCount();
        EXPECT_EQ(*assertionCount(), 0);
    }
    wxSetAssertHandler(previous);
    EXPECT_EQ(assertions, 0);
}

// Two more lines the reader trips an assertion over and then goes on from: an entry without a name, and a
// quoted value with a quote before its end (a space after the closing quote is enough). The first stays in
// the file as a comment; in the second the inner quote is read as the character it is.
TEST(ConfigFile, LinesTheReaderTripsOverAreReadWithoutAnAssertionAndKept)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* key; // what reads back
        const char* value;
        const char* kept; // a line the saved file holds
    } cases[] = {
        {"no name", "=x\nport=COM3\n", "/port", "COM3", ";=x"},
        {"a blank and an escape for a name", "[a]\n  \\ =y\nport=COM3\n", "/a/port", "COM3", ";  \\ =y"},
        {"a quote inside a quoted value", "[plc]\nName=\"Drive\" 2\n", "/plc/Name", "Drive\" 2",
         "Name=\"Drive\\\" 2"},
        {"a blank after the closing quote", "Name=\"Drive\" \n", "/Name", "Drive\" ", "Name=\"Drive\\\" "},
        {"a quote that closes the value", "Name=\"Drive 2\"\n", "/Name", "Drive 2", "Name=\"Drive 2\""},
    };
    const wxAssertHandler_t previous = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++*assertionCount(); });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        *assertionCount() = 0;
        TempDir dir;
        RecordingPresenter presenter;
        ErrorPresenter::Scoped scope(presenter);
        const wxString path = dir.write("v7azu.cfg", c.bytes);
        {
            ConfigFile cfg(path);
            EXPECT_EQ(cfg.read(c.key, wxString("(none)")), wxString::FromUTF8(c.value));
            cfg.write("/added", wxString("5"));
            ASSERT_TRUE(cfg.save());
        }
        std::string saved;
        ASSERT_TRUE(AtomicFile::readAll(path, saved, 1 << 20, nullptr));
        EXPECT_NE(saved.find(std::string(c.kept) + "\n"), std::string::npos) << saved;
        ConfigFile::TakeSetAside();
        ConfigFile again(path);
        EXPECT_EQ(again.read(c.key, wxString("(none)")), wxString::FromUTF8(c.value));
        EXPECT_EQ(again.read("/added", wxString()), "5");
        EXPECT_TRUE(ConfigFile::TakeSetAside().empty());
        EXPECT_EQ(*assertionCount(), 0);
    }
    wxSetAssertHandler(previous);
}

// The reader sees a file up to its first NUL byte only: a group named again in the very line that holds it
// trips the reader too, and the part the reader never sees stays in the copy kept aside at the save.
TEST(ConfigFile, AGroupNamedAgainInTheLineOfANulIsReadWithoutAnAssertion)
{
    const std::string bytes("[a]\nx=1\n[b]\ny=2\n[a]\x03\x00z=3\n[c]\nw=4\n", 33);
    const wxAssertHandler_t previous = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++*assertionCount(); });
    *assertionCount() = 0;
    TempDir dir;
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scope(presenter);
    const wxString path = dir.write("v7azu.cfg", bytes);
    {
        ConfigFile cfg(path);
        EXPECT_EQ(cfg.read("/a/x", wxString()), "1");
        EXPECT_EQ(cfg.read("/b/y", wxString()), "2");
        ASSERT_TRUE(cfg.save());
    }
    EXPECT_EQ(*assertionCount(), 0);
    wxSetAssertHandler(previous);
    wxArrayString aside;
    wxDir::GetAllFiles(dir.path(), &aside, "v7azu.cfg.unreadable-*");
    ASSERT_EQ(aside.size(), 1u);
    std::string kept;
    ASSERT_TRUE(AtomicFile::readAll(aside[0], kept, 1 << 20, nullptr));
    EXPECT_EQ(kept, bytes) << "the file as it was, byte for byte";
    ConfigFile again(path);
    EXPECT_EQ(again.read("/a/x", wxString()), "1");
    EXPECT_EQ(again.read("/b/y", wxString()), "2");
}
