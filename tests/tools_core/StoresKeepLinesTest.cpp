// Every store the program saves back, read and saved through its own save with one other key changed: each
// line it did not change comes back byte for byte whatever it holds, or the user is told of the file and
// the line and the file is kept aside as it was before the save. A NUL byte in the preferences or the races
// cache lost every line after it at the next save, without a word.
#include "common/DirHelper.h"
#include "config/ConfigFile.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "config/SecretProtector.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/RacesCache.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
/// One store: the file's name, its text around the shape's line (which is line 3), the line the change
/// writes in place of its own, and the change made through the store's own save.
struct StoreCase
{
    const char* name;
    const char* file;
    std::string before, after;
    std::string changedFrom, changedTo;
    /// Whether the store keeps a line the settings reader cannot take as it is (else it tells and copies).
    bool keepsEveryLine;
    std::function<bool(const TempDir&)> change;
};

struct Shape
{
    const char* name;
    std::string line;
    /// Whether a store over the settings reader writes it back as it is.
    bool readerKeepsIt;
    /// What the box of a store over the settings reader says of the line it keeps, if it tells of it.
    const char* told = nullptr;
    /// The line the box of a store over the settings reader names when it copies the file aside, and what
    /// else it says of it.
    const char* toldLine = "line 3";
    const char* toldWhy = "";
};

int s_assertions = 0;

wxArrayString copiesAside(const TempDir& dir, const char* file)
{
    wxArrayString copies;
    wxDir::GetAllFiles(dir.path(), &copies, wxString(file) + ".unreadable-*", wxDIR_FILES);
    return copies;
}
} // namespace

TEST(StoresKeepLines, EveryLineNotChangedIsSavedBackByteForByteOrToldAndKeptAside)
{
    const std::string settingsBefore = "[g]\na=1\n", settingsAfter = "\nb=2\n[h]\nc=3\n";
    const StoreCase stores[] = {
        {"settings file", "gui.cfg", settingsBefore, settingsAfter, "c=3", "c=4", false,
         [](const TempDir& dir) {
             ConfigFile cfg(dir.file("gui.cfg"));
             cfg.write("/h/c", wxString("4"));
             return cfg.save();
         }},
        {"device settings", "v7azu.cfg", settingsBefore, settingsAfter, "c=3", "c=4", false,
         [](const TempDir&) {
             ConfigHelper2::Scope registry;
             ConfigHelper2::init();
             ConfigBase* cfg = ConfigHelper2::getConfig(0);
             cfg->write("/h/c", wxString("4"));
             return cfg->save();
         }},
        {"preferences", "qdsettings.ini", settingsBefore, settingsAfter, "c=3", "c=4", false,
         [](const TempDir& dir) {
             QDPreferences::Scope store(std::make_unique<FileSecretProtector>(dir.file("secrets")));
             QDPreferences::SetValue("/h/c", "4");
             return QDPreferences::Save();
         }},
        {"races cache", "racesCache.cfg", "[g.csv]\n1=1\n", "\n2=2\n[h.csv]\n3=3\n", "3=3", "3=4", false,
         [](const TempDir&) {
             RacesCache cache;
             cache.initConfig();
             cache.setGearNumber("/logs/h.csv", 3, 4);
             return cache.save();
         }},
        // "1", "2", "3", "4" in hex, as the store writes them.
        {"secrets file", "secrets/secrets", "/g/a=31\n", "\n/g/b=32\n/h/c=33\n", "/h/c=33", "/h/c=34", true,
         [](const TempDir& dir) { return FileSecretProtector(dir.file("secrets")).store("/h/c", "4"); }},
    };
    const Shape shapes[] = {
        {"a NUL byte", std::string("n=1\0x", 5), false},
        {"a run of NUL bytes", std::string(24, '\0'), false},
        {"a line without \"=\"", "no sign of a value here", true, "line 3: '=' expected"},
        {"a line beginning with \"=\"", "=x", false},
        {"a key given twice", "a=5", true, "line 3: key 'a' was first found at line 2."},
        {"a line ended by CR LF", "q=5\r", false},
        {"bytes that are no UTF-8", "u=\xFF\xFE\xC3", true},
        {"a line of blanks", " \t ", true},
        // The save writes a group's lines under its first line only, and the lines the reader then tells of
        // are told as the file numbers them.
        {"a group named twice", "[o]\no=1\n[g]", false, nullptr, "line 5", "[g] again, as line 1 does"},
        {"a key given twice in a group named twice", "[o]\no=1\n[g]\na=5", false, nullptr, "line 5",
         "; line 6: key 'a' was first found at line 2."},
    };
    // The settings reader's assertions (a message box in the program) on a line it then goes on from.
    s_assertions = 0;
    const wxAssertHandler_t previous = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++s_assertions; });
    for (const StoreCase& store : stores)
        for (const Shape& shape : shapes)
        {
            SCOPED_TRACE(std::string(store.name) + ", " + shape.name);
            TempDir dir;
            wxFileName::Mkdir(dir.file("secrets"));
            DirHelper::Scope dirs;
            DirHelper::SetPath(DH_CONFIG, dir.path());
            RecordingPresenter presenter;
            ErrorPresenter::Scoped scope(presenter);
            std::string line = shape.line;
            // The secrets file and the races cache name their first key twice in their own forms.
            if (store.keepsEveryLine && line == "a=5")
                line = "/g/a=35";
            // The races cache's groups are logs' names, its keys gears.
            wxString toldWhy = shape.toldWhy;
            if (std::string(store.file) == "racesCache.cfg")
            {
                for (const auto& form : {std::make_pair("[o]", "[o.csv]"), std::make_pair("[g]", "[g.csv]"),
                                         std::make_pair("o=1", "1=1"), std::make_pair("a=5", "1=5")})
                    if (line.find(form.first) != std::string::npos)
                        line.replace(line.find(form.first), std::strlen(form.first), form.second);
                toldWhy.Replace("[g]", "[g.csv]");
                toldWhy.Replace("key 'a'", "key '1'");
            }
            const std::string original = store.before + line + store.after;
            const wxString path = dir.write(store.file, original);

            EXPECT_TRUE(store.change(dir));

            std::string expected = original;
            expected.replace(expected.find(store.changedFrom), store.changedFrom.size(), store.changedTo);
            const wxArrayString aside = copiesAside(dir, store.file);
            if (store.keepsEveryLine || shape.readerKeepsIt)
            {
                EXPECT_EQ(TempDir::read(path), expected);
                EXPECT_TRUE(aside.empty());
                if (!store.keepsEveryLine && shape.told)
                {
                    wxString told(shape.told);
                    told.Replace("key 'a'", line == "1=5" ? "key '1'" : "key 'a'");
                    ASSERT_EQ(presenter.errors.size(), 1u);
                    EXPECT_NE(presenter.errors[0].find(told), wxString::npos) << presenter.errors[0];
                }
                continue;
            }
            const wxString told = presenter.errors.empty() ? wxString() : presenter.errors[0];
            EXPECT_EQ(presenter.errors.size(), 1u);
            EXPECT_NE(told.find(path), wxString::npos) << told;
            EXPECT_NE(told.find(shape.toldLine), wxString::npos) << told;
            EXPECT_NE(told.find(toldWhy), wxString::npos) << told;
            EXPECT_EQ(aside.size(), 1u);
            EXPECT_EQ(aside.empty() ? std::string() : TempDir::read(aside[0]), original)
                << "the file as it was, byte for byte";
            EXPECT_NE(TempDir::read(path).find(store.changedTo + "\n"), std::string::npos)
                << "the change is saved";
        }
    wxSetAssertHandler(previous);
    EXPECT_EQ(s_assertions, 0);
}

namespace {
/// One store for the first and last bytes: its text (the first key on its first line, the key the change
/// sets further on), how the first key reads back, and the change through the store's own save.
struct EdgeCase
{
    const char* name;
    const char* file;
    std::string text;
    std::string changedFrom, changedTo;
    /// Whether the store keeps every line as it is, NUL bytes too (else a cut is told and copied aside).
    bool keepsEveryLine;
    std::function<wxString(const TempDir&)> firstKey;
    std::string firstValue;
    std::function<bool(const TempDir&)> change;
};

/// The store read in a folder of its own with the bytes, and the boxes that read showed.
std::vector<wxString> boxesOnRead(const EdgeCase& store, const std::string& bytes)
{
    TempDir dir;
    wxFileName::Mkdir(dir.file("secrets"));
    DirHelper::Scope dirs;
    DirHelper::SetPath(DH_CONFIG, dir.path());
    ConfigHelper2::Scope registry;
    ConfigHelper2::init();
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scope(presenter);
    dir.write(store.file, bytes);
    store.firstKey(dir);
    return presenter.errors;
}

bool saveSettings(char id, const char* key, const char* value)
{
    ConfigBase* cfg = ConfigHelper2::getConfig(id);
    cfg->write(key, wxString(value));
    return cfg->save();
}

std::vector<EdgeCase> edgeCases()
{
    const std::string settings = "a=1\n[g]\nb=2\n[h]\nc=3\n";
    return {
        {"device settings, a key first", "v7azu.cfg", "comm_enabled=0\n[h]\nc=3\n", "c=3", "c=4", false,
         [](const TempDir&) { return ConfigHelper2::getConfig(0)->read("/comm_enabled", wxString("none")); },
         "0", [](const TempDir&) { return saveSettings(0, "/h/c", "4"); }},
        {"window settings, a group first", "gui.cfg", "[g]\nb=2\n[h]\nc=3\n", "c=3", "c=4", false,
         [](const TempDir&) { return ConfigHelper2::getConfig(1)->read("/g/b", wxString("none")); }, "2",
         [](const TempDir&) { return saveSettings(1, "/h/c", "4"); }},
        {"a settings file, a key first", "gui.cfg", settings, "c=3", "c=4", false,
         [](const TempDir&) { return ConfigHelper2::getConfig(1)->read("/a", wxString("none")); }, "1",
         [](const TempDir&) { return saveSettings(1, "/h/c", "4"); }},
        {"preferences, a key first", "qdsettings.ini", settings, "c=3", "c=4", false,
         [](const TempDir& dir) {
             QDPreferences::Scope store(std::make_unique<FileSecretProtector>(dir.file("secrets")));
             return QDPreferences::GetValue("/a", wxString("none"));
         },
         "1",
         [](const TempDir& dir) {
             QDPreferences::Scope store(std::make_unique<FileSecretProtector>(dir.file("secrets")));
             QDPreferences::SetValue("/h/c", "4");
             return QDPreferences::Save();
         }},
        {"preferences, a group first", "qdsettings.ini", "[g]\nb=2\n[h]\nc=3\n", "c=3", "c=4", false,
         [](const TempDir& dir) {
             QDPreferences::Scope store(std::make_unique<FileSecretProtector>(dir.file("secrets")));
             return QDPreferences::GetValue("/g/b", wxString("none"));
         },
         "2",
         [](const TempDir& dir) {
             QDPreferences::Scope store(std::make_unique<FileSecretProtector>(dir.file("secrets")));
             QDPreferences::SetValue("/h/c", "4");
             return QDPreferences::Save();
         }},
        // The first race's gear is not the one a race has when none is stored (1).
        {"races cache", "racesCache.cfg", "[g.csv]\n1=2\n[h.csv]\n3=3\n", "3=3", "3=4", false,
         [](const TempDir&) {
             RacesCache cache;
             cache.initConfig();
             return wxString::Format("%d", cache.getGearNumber("/logs/g.csv", 1));
         },
         "2",
         [](const TempDir&) {
             RacesCache cache;
             cache.initConfig();
             cache.setGearNumber("/logs/h.csv", 3, 4);
             return cache.save();
         }},
        {"secrets file", "secrets/secrets", "/g/a=31\n/h/c=33\n", "/h/c=33", "/h/c=34", true,
         [](const TempDir& dir) {
             wxString secret = "none";
             FileSecretProtector(dir.file("secrets")).load("/g/a", secret);
             return secret;
         },
         "1", [](const TempDir& dir) { return FileSecretProtector(dir.file("secrets")).store("/h/c", "4"); }},
    };
}
} // namespace

TEST(StoresKeepLines, AMarkAtTheStartIsReadAsAMarkAndKeptAtTheSave)
{
    const std::string mark = "\xEF\xBB\xBF";
    for (const EdgeCase& store : edgeCases())
    {
        SCOPED_TRACE(store.name);
        TempDir dir;
        wxFileName::Mkdir(dir.file("secrets"));
        DirHelper::Scope dirs;
        DirHelper::SetPath(DH_CONFIG, dir.path());
        ConfigHelper2::Scope registry;
        ConfigHelper2::init();
        RecordingPresenter presenter;
        ErrorPresenter::Scoped scope(presenter);
        const std::string original = mark + store.text;
        const wxString path = dir.write(store.file, original);

        EXPECT_EQ(store.firstKey(dir), store.firstValue) << "the first key is read";
        EXPECT_TRUE(store.change(dir));

        std::string expected = original;
        expected.replace(expected.find(store.changedFrom), store.changedFrom.size(), store.changedTo);
        EXPECT_EQ(TempDir::read(path), expected) << "the mark and every line kept, the change made";
        EXPECT_TRUE(copiesAside(dir, store.file).empty());
        EXPECT_TRUE(presenter.errors.empty()) << presenter.errors[0];
        EXPECT_TRUE(boxesOnRead(store, TempDir::read(path)).empty()) << "the saved file reads back whole";
    }
}

TEST(StoresKeepLines, ARunOfNulBytesCuttingAKeyIsToldWithItsCopyAndTheSaveReadsBackWhole)
{
    // A power loss: the key on line 4 cut by NUL bytes, the lines after it behind them.
    const std::string nuls(200, '\0');
    for (const EdgeCase& store : edgeCases())
    {
        SCOPED_TRACE(store.name);
        TempDir dir;
        wxFileName::Mkdir(dir.file("secrets"));
        DirHelper::Scope dirs;
        DirHelper::SetPath(DH_CONFIG, dir.path());
        ConfigHelper2::Scope registry;
        ConfigHelper2::init();
        RecordingPresenter presenter;
        ErrorPresenter::Scoped scope(presenter);
        // The key that follows the store's text is cut.
        const std::string& whole = store.text;
        const std::string cut =
            whole + (store.keepsEveryLine ? "/k/show_bg" : "show_bg") + nuls + "image_ed=1\nz=9\n";
        const wxString path = dir.write(store.file, cut);
        const wxString cutLine =
            wxString::Format("line %d ", int(std::count(whole.begin(), whole.end(), '\n')) + 1);

        EXPECT_EQ(store.firstKey(dir), store.firstValue) << "the lines before the cut are read";
        EXPECT_TRUE(store.change(dir));

        const std::string saved = TempDir::read(path);
        EXPECT_TRUE(boxesOnRead(store, saved).empty()) << "the saved file reads back whole";
        const wxArrayString aside = copiesAside(dir, store.file);
        if (store.keepsEveryLine)
        {
            std::string expected = cut;
            expected.replace(expected.find(store.changedFrom), store.changedFrom.size(), store.changedTo);
            EXPECT_EQ(saved, expected);
            EXPECT_TRUE(aside.empty());
            continue;
        }
        std::string expected = whole;
        expected.replace(expected.find(store.changedFrom), store.changedFrom.size(), store.changedTo);
        EXPECT_EQ(saved, expected) << "the whole lines before the cut, the change made";
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(TempDir::read(aside[0]), cut) << "the file as it was, byte for byte";
        ASSERT_EQ(presenter.errors.size(), 1u);
        const wxString told = presenter.errors[0];
        EXPECT_NE(told.find(path), wxString::npos) << told;
        EXPECT_NE(told.find(cutLine), wxString::npos) << told;
        EXPECT_NE(told.find("NUL bytes"), wxString::npos) << told;
        EXPECT_NE(told.find(aside[0]), wxString::npos) << "where the copy is: " << told;
        EXPECT_NE(told.find("defaults"), wxString::npos) << told;
        EXPECT_EQ(told.find("'=' expected"), wxString::npos) << told;
    }
}

// A line's own U+FEFF (EF BB BF) behind an empty first line: the writer leaves the empty line out and so
// puts the line first, where the next read took its character for a mark and the key for another one. So
// with a line beginning with the bytes of a UTF-16 mark (FF FE, FE FF; no UTF-8): the next read took the
// file for UTF-16 text.
TEST(StoresKeepLines, ALineBeginningWithTheMarkKeepsItWhenTheSavePutsItFirst)
{
    const std::string mark = "\xEF\xBB\xBF";
    for (const std::string& start : {mark, std::string("\xFF\xFE"), std::string("\xFE\xFF")})
        for (const EdgeCase& store : edgeCases())
        {
            if (store.keepsEveryLine || store.text.front() == '[')
                continue;
            SCOPED_TRACE(std::string(store.name) +
                         (start == mark ? ", U+FEFF" : ", the bytes of a UTF-16 mark"));
            TempDir dir;
            DirHelper::Scope dirs;
            DirHelper::SetPath(DH_CONFIG, dir.path());
            ConfigHelper2::Scope registry;
            ConfigHelper2::init();
            RecordingPresenter presenter;
            ErrorPresenter::Scoped scope(presenter);
            const wxString path = dir.write(store.file, "\n" + start + store.text);

            EXPECT_EQ(store.firstKey(dir), "none") << "the first key's name begins with the line's own bytes";
            EXPECT_TRUE(store.change(dir));

            std::string expected = mark + start + store.text;
            expected.replace(expected.find(store.changedFrom), store.changedFrom.size(), store.changedTo);
            EXPECT_EQ(TempDir::read(path), expected) << "a mark before the line that begins with one";
            EXPECT_TRUE(copiesAside(dir, store.file).empty());
            EXPECT_TRUE(presenter.errors.empty()) << presenter.errors[0];
            EXPECT_TRUE(boxesOnRead(store, TempDir::read(path)).empty());
            EXPECT_EQ(store.firstKey(dir), "none") << "the saved file reads back as it was read";
        }
}

namespace {
/// The text in UTF-16 or UTF-32 of either byte order, its mark in front: every character of `text` is ASCII.
std::string wideText(const std::string& text, size_t width, bool bigEndian)
{
    std::string out = width == 2  ? (bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE"))
                      : bigEndian ? std::string("\0\0\xFE\xFF", 4)
                                  : std::string("\xFF\xFE\0\0", 4);
    for (unsigned char c : text)
        for (size_t i = 0; i < width; ++i)
            out += static_cast<char>((bigEndian ? i == width - 1 : i == 0) ? c : 0);
    return out;
}
} // namespace

// A text an editor saved in UTF-16 or UTF-32 with its mark: the races cache took its NUL bytes for a write
// cut short and saved an empty file, a settings file took it for no settings and started afresh, the
// secrets file found none of its secrets and added a UTF-8 line to it. Every store reads it as its mark
// says: a store over the settings reader tells that it was read whole and converted, the save writing it
// as UTF-8, and keeps it aside as it was, the secrets file writes every line back in its encoding. A text
// that is not in the encoding its mark names, in either width, is refused by every store and left as it is,
// byte for byte: a UTF-32 unit beyond U+10FFFF or a surrogate was saved as U+FFFD over the file, and a
// settings file with a lone surrogate was set aside and started afresh.
TEST(StoresKeepLines, AWideTextIsReadAsItsMarkSaysAndKeptAsideAtTheSave)
{
    struct Encoding
    {
        const char* name;
        size_t width;
        bool bigEndian;
        /// Bytes put after the first line that no text of the encoding holds (a lone surrogate), if any.
        std::string broken;
    } encodings[] = {
        {"UTF-16LE", 2, false, ""},
        {"UTF-16BE", 2, true, ""},
        {"UTF-32LE", 4, false, ""},
        {"UTF-32BE", 4, true, ""},
        {"UTF-16LE, a lone surrogate", 2, false, std::string("\x00\xD8", 2)},
        {"UTF-16BE, a lone surrogate", 2, true, std::string("\xDC\x00", 2)},
        {"UTF-16LE, an odd count of bytes", 2, false, std::string("\x41", 1)},
        {"UTF-32LE, a unit beyond U+10FFFF", 4, false, std::string("\x00\x00\x11\x00", 4)},
        {"UTF-32BE, a unit beyond U+10FFFF", 4, true, std::string("\x80\x00\x00\x41", 4)},
        {"UTF-32LE, a surrogate", 4, false, std::string("\x00\xD8\x00\x00", 4)},
        {"UTF-32BE, a surrogate", 4, true, std::string("\x00\x00\xDF\xFF", 4)},
    };
    // One row: a fatal failure ends the row, not the table.
    const auto row = [](const EdgeCase& store, const Encoding& encoding) {
        {
            SCOPED_TRACE(std::string(store.name) + ", " + encoding.name);
            TempDir dir;
            wxFileName::Mkdir(dir.file("secrets"));
            DirHelper::Scope dirs;
            DirHelper::SetPath(DH_CONFIG, dir.path());
            ConfigHelper2::Scope registry;
            ConfigHelper2::init();
            RecordingPresenter presenter;
            ErrorPresenter::Scoped scope(presenter);
            const size_t firstLine = store.text.find('\n') + 1;
            std::string original = wideText(store.text, encoding.width, encoding.bigEndian);
            original.insert(encoding.width * (1 + firstLine), encoding.broken);
            const wxString path = dir.write(store.file, original);
            const wxString bits = wxString::Format("UTF-%d", int(encoding.width * 8));

            if (!encoding.broken.empty())
            {
                ConfigFile::TakeSetAside();
                EXPECT_NE(store.firstKey(dir), store.firstValue) << "nothing of it is read";
                EXPECT_FALSE(store.change(dir)) << "no save over it";
                EXPECT_EQ(TempDir::read(path), original) << "left as it is";
                EXPECT_TRUE(copiesAside(dir, store.file).empty());
                EXPECT_TRUE(ConfigFile::TakeSetAside().empty()) << "not set aside as one holding no settings";
                if (store.keepsEveryLine)
                    return;
                ASSERT_EQ(presenter.errors.size(), 1u);
                EXPECT_NE(presenter.errors[0].find(path), wxString::npos) << presenter.errors[0];
                EXPECT_NE(presenter.errors[0].find("not " + bits + " text"), wxString::npos)
                    << presenter.errors[0];
                return;
            }
            EXPECT_EQ(store.firstKey(dir), store.firstValue) << "the first key is read";
            EXPECT_TRUE(store.change(dir));

            std::string expected = store.text;
            expected.replace(expected.find(store.changedFrom), store.changedFrom.size(), store.changedTo);
            const std::string saved = TempDir::read(path);
            if (store.keepsEveryLine)
            {
                EXPECT_EQ(saved, wideText(expected, encoding.width, encoding.bigEndian))
                    << "every line kept in its encoding, the change made";
                EXPECT_TRUE(copiesAside(dir, store.file).empty());
                EXPECT_TRUE(presenter.errors.empty()) << presenter.errors[0];
                EXPECT_EQ(store.firstKey(dir), store.firstValue) << "the saved file reads back";
                return;
            }
            EXPECT_EQ(saved, expected) << "every line kept, the change made, in UTF-8";
            EXPECT_TRUE(boxesOnRead(store, saved).empty()) << "the saved file reads back whole";
            const wxArrayString aside = copiesAside(dir, store.file);
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(TempDir::read(aside[0]), original) << "the file as it was, byte for byte";
            ASSERT_EQ(presenter.errors.size(), 1u);
            const wxString told = presenter.errors[0];
            EXPECT_NE(told.find(path), wxString::npos) << told;
            EXPECT_NE(told.find(path + " is " + bits +
                                " text, as its byte order mark says: it was read whole and converted, and is "
                                "saved as UTF-8."),
                      wxString::npos)
                << told;
            EXPECT_EQ(told.find("cannot be read"), wxString::npos) << told;
            EXPECT_NE(told.find(aside[0]), wxString::npos) << "where the copy is: " << told;
            EXPECT_EQ(told.find("NUL bytes"), wxString::npos) << told;
        }
    };
    for (const EdgeCase& store : edgeCases())
        for (const Encoding& encoding : encodings)
            row(store, encoding);
}

// A wide secrets file whose text holds a NUL character is such text all the same: it was refused as "not
// UTF-16 text" and the secret not stored, the text being cut at the NUL on its way back to its encoding.
TEST(StoresKeepLines, AWideSecretsFileHoldingANulCharacterIsWrittenBackInItsEncoding)
{
    const std::string before = std::string("/g/a=31\n/n=\0\n", 13) + "/h/c=33\n";
    const std::string after = std::string("/g/a=31\n/n=\0\n", 13) + "/h/c=34\n";
    for (const size_t width : {size_t(2), size_t(4)})
        for (const bool bigEndian : {false, true})
        {
            SCOPED_TRACE(wxString::Format("UTF-%d%s", int(width * 8), bigEndian ? "BE" : "LE").ToStdString());
            TempDir dir;
            wxFileName::Mkdir(dir.file("secrets"));
            const wxString path = dir.write("secrets/secrets", wideText(before, width, bigEndian));

            EXPECT_TRUE(FileSecretProtector(dir.file("secrets")).store("/h/c", "4"));

            EXPECT_EQ(TempDir::read(path), wideText(after, width, bigEndian));
        }
}
