#include "common/AtomicFile.h"
#include "common/TextChars.h"
#include "config/QDPreferences.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/EnvScope.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace {
struct PreferencesFixture
{
    PreferencesFixture() : store(std::make_unique<FileSecretProtector>(folders.temp().file("xdg/QuorDesk")))
    {
    }
    void useFixtureDescriptor()
    {
        ASSERT_TRUE(wxCopyFile(QUOR_TEST_DATA_DIR "/preferences.xml", folders.config("preferences.xml")));
    }
    std::string ini() const { return TempDir::read(folders.config("qdsettings.ini")); }
    wxString secretsFile() const { return folders.temp().file("xdg/QuorDesk/secrets"); }

    ConfigFolders folders;
    QDPreferences::Scope store;
};
} // namespace

TEST(QDPreferences, DefaultsFromDescriptorAndCallerFallback)
{
    PreferencesFixture f;
    f.useFixtureDescriptor();
    struct Case
    {
        const char* key;
        const char* text;
        long number;
    } cases[] = {
        {"/general/show_welcome_screen", "1", 1}, {"/general/maxbackuped", "7", 7},
        {"/general/fullscreen", "auto", 0},       {"/general/exitquestion", "", 0},
        {"/general/zoom_slider", "", 0},          {"/gauges/te_trail_length", "10 samples", 10},
        {"/gauges/nested_ignored", "", 0},        {"//outside", "x", 0},
        {"general/maxbackuped", "", 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(QDPreferences::GetValue(c.key), c.text) << c.key;
        EXPECT_EQ(QDPreferences::GetValueLong(c.key), c.number) << c.key;
    }
    EXPECT_DOUBLE_EQ(QDPreferences::GetValueDouble("/gauges/maps_latitude"), 47.5);
    EXPECT_EQ(QDPreferences::GetValueLong("/general/maxbackuped", 20L), 20);
    EXPECT_EQ(QDPreferences::GetValue("/general/maxbackuped", wxString("fb")), "fb");
    EXPECT_DOUBLE_EQ(QDPreferences::GetValueDouble("/gauges/vvti_camshaft_lock_difference", 0.0), 0.0);
    EXPECT_FALSE(wxFileName::FileExists(f.folders.config("qdsettings.ini")));
}

// The shipped descriptor's defaults that the program's code relies on when nothing is stored.
TEST(QDPreferences, TheShippedDescriptorStartsTheLiveTriggerLoggerRecording)
{
    PreferencesFixture f;
    ASSERT_TRUE(wxCopyFile(QUOR_TEST_DATA_DIR "/../../../resources/config/preferences.xml",
                           f.folders.config("preferences.xml")));
    EXPECT_EQ(QDPreferences::GetValue("/taudio/auto_start_tlog"), "1");
    EXPECT_EQ(QDPreferences::GetValueLong("/taudio/auto_start_tlog"), 1);
}

TEST(QDPreferences, StoredTextsParseStrictly)
{
    PreferencesFixture f;
    f.useFixtureDescriptor();
    f.folders.temp().write("config/qdsettings.ini", "[general]\nmaxbackuped=12 \nbackuponburn=abc\n"
                                                    "big=99999999999\n[gauges]\nmaps_latitude=47.25\n"
                                                    "maps_zoom=3.5x\n[web]\nmulticast_host=$HOST\n");
    EXPECT_EQ(QDPreferences::GetValueLong("/general/maxbackuped", 20L), 12);
    EXPECT_EQ(QDPreferences::GetValueLong("/general/backuponburn", 1L), 1);
    EXPECT_EQ(QDPreferences::GetValueLong("/general/big", 3L), 3);
    EXPECT_DOUBLE_EQ(QDPreferences::GetValueDouble("/gauges/maps_latitude"), 47.25);
    EXPECT_DOUBLE_EQ(QDPreferences::GetValueDouble("/gauges/maps_zoom", 9.0), 9.0);
    EXPECT_EQ(QDPreferences::GetValue("/web/multicast_host"), "$HOST");
    EXPECT_EQ(QDPreferences::GetValue("/GENERAL/MAXBACKUPED"), "12 ");
}

// A stored number that is no whole number ("12x", which the dialog showed as 12) stands for the default, and
// the log tells so once per setting; the dialog marks it beside its field.
TEST(QDPreferences, AStoredTextThatIsNoNumberIsToldOnceAndStandsForTheDefault)
{
    PreferencesFixture f;
    f.useFixtureDescriptor();
    f.folders.temp().write(
        "config/qdsettings.ini",
        "[general]\nmaxbackuped=12x\n[gauges]\nmaps_latitude=47.25N\n[web]\nproxy_port=8080\n");
    LogCapture log;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(QDPreferences::GetValueLong("/general/maxbackuped", 20L), 20);
        EXPECT_DOUBLE_EQ(QDPreferences::GetValueDouble("/gauges/maps_latitude", 1.5), 1.5);
        EXPECT_EQ(QDPreferences::GetValueLong("/web/proxy_port", 0L), 8080);
    }
    EXPECT_EQ(
        log.count("QDPreferences: maxbackuped=12x in qdsettings.ini is not a whole number; the default is "
                  "used"),
        1)
        << log.text();
    EXPECT_EQ(
        log.count("QDPreferences: maps_latitude=47.25N in qdsettings.ini is not a number; the default is "
                  "used"),
        1)
        << log.text();
    EXPECT_EQ(log.count("proxy_port"), 0) << log.text();
}

// A port line reads as its number with blanks around it, as every other number of the settings does: a
// hand-edited "multicast_port=45454 " was refused with a message that named a valid port. A line that is no
// port is refused with the setting and its text.
TEST(QDPreferences, APortLineWithBlanksAroundItReadsAsItsNumber)
{
    const struct
    {
        const char* line;
        long port;         ///< 0: refused
        const char* named; ///< the text the refusal names
    } cases[] = {
        {"multicast_port=45454 ", 45454, nullptr}, {"multicast_port=45454  ", 45454, nullptr},
        {"multicast_port= 45455", 45455, nullptr}, {"multicast_port=  1  ", 1, nullptr},
        {"multicast_port=65535 ", 65535, nullptr}, {"multicast_port=45454 x", 0, "45454 x"},
        {"multicast_port=70000 ", 0, "70000"},     {"multicast_port=0 ", 0, "0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        PreferencesFixture f;
        f.folders.temp().write("config/qdsettings.ini", std::string("[web]\n") + c.line + "\n");
        long port = -7;
        wxString why;
        const bool read = QDPreferences::GetPort("/web/multicast_port", port, why);
        if (c.port)
        {
            EXPECT_TRUE(read) << why;
            EXPECT_EQ(port, c.port);
            EXPECT_EQ(why.ToStdString(), "");
        }
        else
        {
            EXPECT_FALSE(read);
            EXPECT_EQ(port, -7);
            EXPECT_EQ(why.ToStdString(), std::string("multicast_port=") + c.named +
                                             " in qdsettings.ini is not a port from 1 to 65535");
        }
    }
}

TEST(QDPreferences, SetValueAndSaveRoundTrip)
{
    {
        PreferencesFixture f;
        f.folders.temp().write("config/qdsettings.ini", "; kept comment\n[general]\nunknown_key=stays\n");
        QDPreferences::SetValue("/general/show_welcome_screen", true);
        QDPreferences::SetValue("/gauges/maps_latitude", 47.25);
        QDPreferences::SetValue("/taudio/rpm_start", 1500L);
        QDPreferences::SetValue("/web/proxy_host", wxString("proxy.local"));
        EXPECT_EQ(QDPreferences::GetValueLong("/general/show_welcome_screen", 0L), 1);
        EXPECT_EQ(f.ini(), "; kept comment\n[general]\nunknown_key=stays\n");
        ASSERT_TRUE(QDPreferences::Save());
        const std::string saved = f.ini();
        EXPECT_NE(saved.find("; kept comment"), std::string::npos);
        EXPECT_NE(saved.find("show_welcome_screen=1"), std::string::npos);

        QDPreferences::Scope fresh(
            std::make_unique<FileSecretProtector>(f.folders.temp().file("xdg/QuorDesk")));
        EXPECT_EQ(QDPreferences::GetValue("/general/unknown_key"), "stays");
        EXPECT_DOUBLE_EQ(QDPreferences::GetValueDouble("/gauges/maps_latitude"), 47.25);
        EXPECT_EQ(QDPreferences::GetValueLong("/taudio/rpm_start", 1000L), 1500);
        EXPECT_EQ(QDPreferences::GetValue("/web/proxy_host"), "proxy.local");
    }
}

// Bytes that are no UTF-8 in "qdsettings.ini" keep their entries through a save (a value whose bytes the
// UTF-8 reader took but the writer could not encode again lost its line).
TEST(QDPreferences, BytesThatAreNoUtf8LoseNoEntryThroughASave)
{
    for (const char* value : {"caf\xE9", "\xF4\xA4\x9C\x90x"})
    {
        SCOPED_TRACE(value);
        PreferencesFixture f;
        f.folders.temp().write("config/qdsettings.ini", std::string("[general]\nmaxbackuped=7\nnote=") +
                                                            value + "\n[web]\nproxy_port=8080\n");
        const wxString read = QDPreferences::GetValue("/general/note");
        EXPECT_EQ(read, TextChars::fromUtf8Replacing(value, strlen(value)));
        QDPreferences::SetValue("/general/maxbackuped", 9L);
        ASSERT_TRUE(QDPreferences::Save());

        QDPreferences::Scope fresh(
            std::make_unique<FileSecretProtector>(f.folders.temp().file("xdg/QuorDesk")));
        EXPECT_EQ(QDPreferences::GetValueLong("/general/maxbackuped", 0L), 9);
        EXPECT_EQ(QDPreferences::GetValue("/general/note"), read);
        EXPECT_EQ(QDPreferences::GetValueLong("/web/proxy_port", 0L), 8080);
    }
}

// A run of bytes that is no UTF-8 in one entry of "qdsettings.ini" changes only itself: every other entry
// (a correct "/home/j\u00fcrgen" among them) reads as it is, and the preferences handed back untouched, as
// the dialog's OK does, save every byte back as it was, the damaged run too, and a mark in front too. Read as
// ISO-8859-1 the whole file, "j\u00fcrgen" came back as "j\u00c3\u00bcrgen" in every later save.
TEST(QDPreferences, AValidEntryBesideBytesThatAreNoUtf8IsSavedBackByteForByte)
{
    const std::string viewer = "/home/j\xC3\xBCrgen/viewer";
    const struct
    {
        const char* what;
        std::string bad; ///< the damaged run in "note"
        bool mark;       ///< a UTF-8 byte order mark in front
    } cases[] = {
        {"byte FF", "\xFF", false},
        {"a code beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a lone surrogate", "\xED\xA0\x80", false},
        {"a Latin-1 letter", "\xE9", false},
        {"a character cut at the end of the line", "\xC3", false},
        {"an overlong slash", "\xC0\xAF", false},
        {"byte FF behind a byte order mark", "\xFF", true},
        {"a lone surrogate behind a byte order mark", "\xED\xA0\x80", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PreferencesFixture f;
        const std::string body =
            "; j\xC3\xBCrgen's\n[general]\nextlogviewer=" + viewer + "\nnote=a" + c.bad +
            "z\nmaxbackuped=7\n[web]\nproxy_host=m\xC3\xBCnchen.proxy\nproxy_port=8080\n";
        f.folders.temp().write("config/qdsettings.ini", (c.mark ? "\xEF\xBB\xBF" : "") + body);
        EXPECT_EQ(QDPreferences::GetValue("/general/extlogviewer"), wxString::FromUTF8(viewer));
        EXPECT_EQ(QDPreferences::GetValue("/web/proxy_host"), wxString::FromUTF8("m\xC3\xBCnchen.proxy"));
        const std::string note = "a" + c.bad + "z";
        EXPECT_EQ(QDPreferences::GetValue("/general/note"),
                  TextChars::fromUtf8Replacing(note.data(), note.size()));
        // Every entry handed back as it was shown, one changed.
        for (const char* key :
             {"/general/extlogviewer", "/general/note", "/web/proxy_host", "/web/proxy_port"})
            QDPreferences::SetValue(key, QDPreferences::GetValue(key));
        QDPreferences::SetValue("/general/maxbackuped", 9L);
        ASSERT_TRUE(QDPreferences::Save());
        std::string expected = (c.mark ? "\xEF\xBB\xBF" : "") + body;
        expected.replace(expected.find("maxbackuped=7"), 13, "maxbackuped=9");
        EXPECT_EQ(f.ini(), expected);

        // A damaged entry the user types anew is saved as typed; the others keep their bytes.
        QDPreferences::Scope fresh(
            std::make_unique<FileSecretProtector>(f.folders.temp().file("xdg/QuorDesk")));
        EXPECT_EQ(QDPreferences::GetValue("/general/extlogviewer"), wxString::FromUTF8(viewer));
        QDPreferences::SetValue("/general/note", wxString::FromUTF8("caf\xC3\xA9"));
        ASSERT_TRUE(QDPreferences::Save());
        expected.replace(expected.find("note=a"), note.size() + 5, "note=caf\xC3\xA9");
        EXPECT_EQ(f.ini(), expected);
    }
}

namespace {
std::string wide(const std::string& text, size_t width, bool bigEndian)
{
    std::string out;
    for (unsigned char c : text)
        for (size_t i = 0; i < width; ++i)
            out += static_cast<char>((bigEndian ? i == width - 1 : i == 0) ? c : 0);
    return out;
}
} // namespace

// A byte order mark in front of "qdsettings.ini": the text behind it is read as the mark says and judged as
// any other file, so that every entry survives a save; a wide file that is not text of its mark's encoding
// (a lone surrogate, a UTF-32 unit beyond U+10FFFF) is left as it is (read as no entries, a save would
// have written that over it; the unit was once saved as U+FFFD).
// A UTF-8 mark is written back before the text; a wide text, whose every line the save writes otherwise
// (as UTF-8), is kept aside as it was.
TEST(QDPreferences, FilesWithAByteOrderMarkLoseNoEntry)
{
    const std::string head = "[general]\nmaxbackuped=7\nnote=";
    const std::string tail = "\n[web]\nproxy_port=8080\n";
    const std::string u16 = wide(head + "a", 2, false);
    const std::string u16be = wide(head + "a", 2, true);
    struct Case
    {
        const char* what;
        std::string bytes;
        bool kept; // false: left as it is, nothing saved over it
        wxString note;
    } cases[] = {
        {"UTF-8", "\xEF\xBB\xBF" + head + "caf\xC3\xA9" + tail, true, wxString::FromUTF8("caf\xC3\xA9")},
        {"UTF-8 mark, a code beyond U+10FFFF", "\xEF\xBB\xBF" + head + "a\xF4\x90\x80\x80z" + tail, true,
         TextChars::fromUtf8Replacing("a\xF4\x90\x80\x80z", 6)},
        {"UTF-8 mark, a lone surrogate", "\xEF\xBB\xBF" + head + "a\xED\xA0\x80z" + tail, true,
         TextChars::fromUtf8Replacing("a\xED\xA0\x80z", 5)},
        {"UTF-8 mark, a byte that is no UTF-8", "\xEF\xBB\xBF" + head + "caf\xE9" + tail, true,
         TextChars::fromUtf8Replacing("caf\xE9", 4)},
        {"UTF-16LE", "\xFF\xFE" + u16 + wide("z" + tail, 2, false), true, "az"},
        {"UTF-16BE", "\xFE\xFF" + u16be + wide("z" + tail, 2, true), true, "az"},
        {"UTF-16LE, a lone surrogate",
         "\xFF\xFE" + u16 + std::string("\x00\xD8", 2) + wide("z" + tail, 2, false), false, wxString()},
        {"UTF-32LE, a code beyond U+10FFFF",
         std::string("\xFF\xFE\x00\x00", 4) + wide(head + "a", 4, false) +
             std::string("\x00\x00\x11\x00", 4) + wide("z" + tail, 4, false),
         false, wxString()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PreferencesFixture f;
        f.folders.temp().write("config/qdsettings.ini", c.bytes);
        const wxString note = QDPreferences::GetValue("/general/note");
        QDPreferences::SetValue("/general/maxbackuped", 9L);
        if (!c.kept)
        {
            EXPECT_FALSE(QDPreferences::Save());
            EXPECT_EQ(f.ini(), c.bytes);
            continue;
        }
        EXPECT_EQ(note, c.note);
        ASSERT_TRUE(QDPreferences::Save());
        wxArrayString copies;
        wxDir::GetAllFiles(f.folders.config(), &copies, "qdsettings.ini.unreadable-*", wxDIR_FILES);
        if (c.bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        {
            EXPECT_TRUE(copies.empty());
            EXPECT_EQ(f.ini().compare(0, 3, "\xEF\xBB\xBF"), 0) << "the mark is kept";
        }
        else
        {
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(TempDir::read(copies[0]), c.bytes) << "the file as it was";
        }
        QDPreferences::Scope fresh(
            std::make_unique<FileSecretProtector>(f.folders.temp().file("xdg/QuorDesk")));
        EXPECT_EQ(QDPreferences::GetValueLong("/general/maxbackuped", 0L), 9);
        EXPECT_EQ(QDPreferences::GetValue("/general/note"), c.note);
        EXPECT_EQ(QDPreferences::GetValueLong("/web/proxy_port", 0L), 8080);
    }
}

TEST(QDPreferences, FailedSaveKeepsOldFile)
{
    PreferencesFixture f;
    const std::string original = "[general]\nmaxbackuped=3\n";
    f.folders.temp().write("config/qdsettings.ini", original);
    QDPreferences::SetValue("/general/maxbackuped", 4L);
    AtomicFile::ScopedFault fault([](AtomicFile::Stage s) { return s == AtomicFile::STAGE_SYNC; });
    EXPECT_FALSE(QDPreferences::Save());
    EXPECT_EQ(f.ini(), original);
}

TEST(QDPreferences, ProxyPasswordNeverInPlainText)
{
    const wxString password = "s3cr$t pass";
    PreferencesFixture f;
    f.folders.temp().write("config/qdsettings.ini", "[web]\nproxy_pass=legacy-plain\nproxy_host=h\n");
    EXPECT_EQ(QDPreferences::GetValue("/web/proxy_pass"), "legacy-plain");
    ASSERT_TRUE(QDPreferences::Save());
    EXPECT_EQ(f.ini().find("legacy-plain"), std::string::npos);
    EXPECT_NE(f.ini().find(QDPreferences::PROTECTED_MARKER), std::string::npos);
    EXPECT_EQ(QDPreferences::GetValue("/web/proxy_pass"), "legacy-plain");

    QDPreferences::SetValue("/web/proxy_pass", password);
    EXPECT_EQ(f.ini().find("s3cr"), std::string::npos);
    ASSERT_TRUE(QDPreferences::Save());
    EXPECT_EQ(f.ini().find("s3cr"), std::string::npos);
    struct stat st;
    ASSERT_EQ(stat(f.secretsFile().fn_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(TempDir::read(f.secretsFile()).find("s3cr"), std::string::npos);

    QDPreferences::Scope fresh(std::make_unique<FileSecretProtector>(f.folders.temp().file("xdg/QuorDesk")));
    EXPECT_EQ(QDPreferences::GetValue("/web/proxy_pass"), password);
    EXPECT_EQ(QDPreferences::GetValue("/WEB/Proxy_Pass"), password);
    EXPECT_EQ(QDPreferences::GetValue("/web/proxy_host"), "h");
}

TEST(QDPreferences, DefaultSecretFolderFollowsXdg)
{
    TempDir dir;
    EnvScope home("HOME", dir.path());
    EnvScope xdg("XDG_CONFIG_HOME");
    EXPECT_EQ(FileSecretProtector::defaultFolder(), dir.path() + "/.config/QuorDesk");
    xdg.set(dir.file("xdg"));
    EXPECT_EQ(FileSecretProtector::defaultFolder(), dir.file("xdg") + "/QuorDesk");
    // A relative home would put the secrets below whatever folder the program was started in.
    xdg.clear();
    home.set("relative/home");
    EXPECT_TRUE(FileSecretProtector::defaultFolder().StartsWith("/")) << FileSecretProtector::defaultFolder();
}

TEST(QDPreferences, MissingOrForeignDescriptorIsParsedOnce)
{
    PreferencesFixture f;
    EXPECT_EQ(QDPreferences::GetValue("/general/a"), "");
    EXPECT_EQ(QDPreferences::GetValueLong("/general/b"), 0);
    f.folders.temp().write("config/preferences.xml",
                           "<other><setting><input name='a' default='1'/></setting></other>");
    // Already known to be missing for this store; a fresh store sees the foreign root.
    EXPECT_EQ(QDPreferences::GetValue("/general/a"), "");
    QDPreferences::Scope fresh(nullptr);
    EXPECT_EQ(QDPreferences::GetValue("//a"), "");
}

TEST(QDPreferences, WorkersReadWhileGuiWrites)
{
    PreferencesFixture f;
    f.useFixtureDescriptor();
    QDPreferences::SetValue("/web/proxy_port", 8080L);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!stop)
            {
                long port = QDPreferences::GetValueLong("/web/proxy_port", 0L);
                if (port < 8080 || port > 8280)
                    ++bad;
                QDPreferences::GetValue("/general/show_welcome_screen");
            }
        });
    for (long i = 0; i < 200; ++i)
    {
        QDPreferences::SetValue("/web/proxy_port", 8080 + i);
        QDPreferences::SetValue("/gauges/other" + wxString::Format("%ld", i % 7), i);
    }
    ASSERT_TRUE(QDPreferences::Save());
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(bad, 0);
}

TEST(QDPreferences, OpenDialogGoesThroughTheInstalledOpener)
{
    PreferencesFixture f;
    QDPreferences::OpenDialog("Communication settings", "ECU Communication");
    wxString seen;
    QDPreferences::SetDialogOpener([&](const wxString& panel, const wxString& page) {
        seen = panel + "|" + page;
        return true;
    });
    QDPreferences::OpenDialog("Communication settings", "GPS Communication");
    EXPECT_EQ(seen, "Communication settings|GPS Communication");
}
