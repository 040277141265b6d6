// Every store the program saves back, read and saved through its own save with one other key changed: each
// line it did not change comes back byte for byte whatever it holds, or the user is told of the file and
// the line and the file is kept aside as it was before the save. A NUL byte in the preferences or the races
// cache lost every line after it at the next save, without a word.
#include "common/DirHelper.h"
#include "config/ConfigFile.h"
#include "config/QDPreferences.h"
#include "config/SecretProtector.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/RacesCache.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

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
        {"a line without \"=\"", "no sign of a value here", true},
        {"a line beginning with \"=\"", "=x", false},
        {"a key given twice", "a=5", true},
        {"a line ended by CR LF", "q=5\r", false},
        {"bytes that are no UTF-8", "u=\xFF\xFE\xC3", true},
        {"a line of blanks", " \t ", true},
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
            // The secrets file names its key twice in its own form.
            if (store.keepsEveryLine && line == "a=5")
                line = "/g/a=35";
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
                continue;
            }
            const wxString told = presenter.errors.empty() ? wxString() : presenter.errors[0];
            EXPECT_EQ(presenter.errors.size(), 1u);
            EXPECT_NE(told.find(path), wxString::npos) << told;
            EXPECT_NE(told.find("line 3"), wxString::npos) << told;
            EXPECT_EQ(aside.size(), 1u);
            EXPECT_EQ(aside.empty() ? std::string() : TempDir::read(aside[0]), original)
                << "the file as it was, byte for byte";
            EXPECT_NE(TempDir::read(path).find(store.changedTo + "\n"), std::string::npos)
                << "the change is saved";
        }
    wxSetAssertHandler(previous);
    EXPECT_EQ(s_assertions, 0);
}
