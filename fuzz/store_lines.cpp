// Feeds arbitrary bytes as the file of every store the program saves back (a settings file, the preferences
// "qdsettings.ini", the races cache "racesCache.cfg" and the secrets file), reads it through the store, sets
// one key of its own and saves through the store's own save. What must hold: each line the save did not
// change comes back byte for byte, or the file was kept aside as it was, byte for byte, before the save.
// The secrets file keeps every line in its place; a store over the settings reader may move a group's lines
// into its first place and leave out blank lines, but writes every other line as it was read.
#include "common/DirHelper.h"
#include "config/ConfigFile.h"
#include "config/QDPreferences.h"
#include "config/SecretProtector.h"
#include "fuzz/FailOnAssert.h"
#include "fuzz/FuzzFiles.h"
#include "tools/RacesCache.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

namespace {
wxString g_folder;

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

/// The lines of the bytes, cut at each line feed.
std::multiset<std::string> linesOf(const std::string& bytes)
{
    std::multiset<std::string> lines;
    for (size_t start = 0; start < bytes.size();)
    {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        lines.insert(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

/// The copies kept aside of the file, removed once read.
std::vector<std::string> takeCopies(const wxString& path)
{
    wxArrayString copies;
    wxDir::GetAllFiles(wxFileName(path).GetPath(), &copies, wxFileName(path).GetFullName() + ".unreadable-*",
                       wxDIR_FILES);
    std::vector<std::string> kept;
    for (const wxString& copy : copies)
    {
        kept.push_back(fuzzfiles::get(copy));
        wxRemoveFile(copy);
    }
    return kept;
}

[[noreturn]] void fail(const char* store, const char* what)
{
    fprintf(stderr, "store_lines: %s: %s\n", store, what);
    abort();
}

/// A store over the settings reader: every line of the input but blank ones and group lines (a group named
/// again is read into its first place) is in the saved file, or the input was kept aside whole.
void checkReaderStore(const char* store, const wxString& path, const std::string& input,
                      const std::function<bool()>& readChangeAndSave)
{
    fuzzfiles::put(path, input);
    if (!readChangeAndSave())
        fail(store, "the save failed");
    const std::vector<std::string> copies = takeCopies(path);
    if (copies.size() > 1)
        fail(store, "the file was kept aside more than once");
    if (!copies.empty())
    {
        if (copies[0] != input)
            fail(store, "the copy kept aside is not the file as it was");
        return;
    }
    std::multiset<std::string> saved = linesOf(fuzzfiles::get(path));
    for (const std::string& line : linesOf(input))
    {
        // The reader's blanks: a form feed before a group's line leaves it a group's line.
        const size_t first = line.find_first_not_of(" \t\v\f\r");
        if (first == std::string::npos || line[first] == '[')
            continue;
        const auto found = saved.find(line);
        if (found == saved.end())
        {
            fprintf(stderr, "store_lines: %s: line not saved back: %s\n", store, line.c_str());
            abort();
        }
        saved.erase(found);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    // The configuration reader asserts on names it then refuses anyway (an empty key, a line moved into
    // a group), as in the settings files' target; any other assertion still fails the run.
    fuzzasserts::tolerate("fileconf.cpp", "!strName.empty()");
    fuzzasserts::tolerate("fileconf.cpp", "!m_pParent || !m_pLine || !pLine");
    g_folder = fuzzfiles::folder("stores");
    wxFileName::Mkdir(g_folder + "/secrets");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string folded = lower(input);
    // The key each store sets; an input naming it has that line changed by the save.
    if (folded.find("quordeskfuzz") != std::string::npos)
        return 0;
    DirHelper::Scope dirs;
    DirHelper::SetPath(DH_CONFIG, g_folder);

    checkReaderStore("settings file", g_folder + "/gui.cfg", input, [] {
        ConfigFile cfg(g_folder + "/gui.cfg");
        cfg.write("/quordeskfuzz/added", wxString("1"));
        return cfg.save();
    });
    // The preferences turn a file of another encoding into UTF-8, and move a proxy password kept in the clear
    // into the secrets store: those lines change by design.
    const bool mark = input.compare(0, 2, "\xFF\xFE") == 0 || input.compare(0, 2, "\xFE\xFF") == 0 ||
                      input.compare(0, 3, "\xEF\xBB\xBF") == 0 ||
                      input.compare(0, 4, std::string("\0\0\xFE\xFF", 4)) == 0;
    if (!mark && folded.find("proxy_pass") == std::string::npos)
        checkReaderStore("preferences", g_folder + "/qdsettings.ini", input, [] {
            QDPreferences::Scope store(std::make_unique<FileSecretProtector>(g_folder + "/secrets"));
            QDPreferences::SetValue("/quordeskfuzz/added", "1");
            return QDPreferences::Save();
        });
    // The races cache drops the mark of a value the settings library would not change.
    if (input.find('!') == std::string::npos)
        checkReaderStore("races cache", RacesCache::getConfigFilePath(), input, [] {
            RacesCache cache;
            cache.initConfig();
            cache.setGearNumber("/logs/quordeskfuzz.csv", 1, 2);
            return cache.save();
        });

    // The secrets file: byte for byte, the new key's line added at its end.
    const wxString secrets = g_folder + "/secrets/secrets";
    fuzzfiles::put(secrets, input);
    if (!FileSecretProtector(g_folder + "/secrets").store("/quordeskfuzz", "1"))
        fail("secrets file", "the store failed");
    std::string expected = input;
    if (!expected.empty() && expected.back() != '\n' && expected != "\xEF\xBB\xBF")
        expected += '\n';
    expected += "/quordeskfuzz=31\n";
    if (fuzzfiles::get(secrets) != expected)
        fail("secrets file", "a line the store did not change is saved back otherwise");
    return 0;
}
