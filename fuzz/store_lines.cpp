// Feeds arbitrary bytes as the file of every store the program saves back (a settings file, the preferences
// "qdsettings.ini", the races cache "racesCache.cfg" and the secrets file), reads it through the store, sets
// one key of a name the input does not hold and saves through the store's own save. What must hold: the
// saved file is the file as it was with the one key added, line for line in its order, or the file was kept
// aside as it was, byte for byte, before the save; either way the saved file reads back whole. A byte order
// mark stays in front. A file kept aside where the box tells how its lines are saved (a group named again,
// a wide text saved as UTF-8) is saved as it tells, line for line, as any other. The mark and a wide text are
// read by the harness's own decoding (fuzzwide, the system's converter): a wide text that is no text of its
// mark's encoding is refused by every store and left as it is, one that is such a text is read as its text
// and kept aside once; a group the text names again is told by both its lines and the file kept aside once.
// The secrets file keeps every line in its place; a store over the settings reader moves the lines of a group
// named again under the group's first line (the reader asked which line names which group), leaves out empty
// lines and writes every other line as it was read, group lines too; the preferences write a proxy password
// kept in the clear as a pointer to the secrets store, and the races cache drops the mark of a value the
// settings library would not change and blanks inside a group's brackets.
#include "common/DirHelper.h"
#include "config/ConfigFile.h"
#include "config/QDPreferences.h"
#include "config/SecretProtector.h"
#include "config/SettingsText.h"
#include "fuzz/FailOnAssert.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzWideText.h"
#include "tools/RacesCache.h"

#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {
wxString g_folder;

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

/// The lines of the bytes, cut at each line feed.
std::vector<std::string> linesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < bytes.size();)
    {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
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

[[noreturn]] void fail(const char* store, const char* what, const std::string& line = std::string())
{
    fprintf(stderr, "store_lines: %s: %s%s%s\n", store, what, line.empty() ? "" : ": ", line.c_str());
    abort();
}

const char* const g_probe = "qdfzprobe";

/// The group path ("/a", "/" the root) the settings reader puts the entry named `g_probe` in, "" when it
/// holds none.
std::string probeGroup(wxFileConfig& config)
{
    std::vector<wxString> open{"/"};
    for (size_t next = 0; next < open.size() && next < 256; ++next)
    {
        config.SetPath(open[next]);
        if (config.HasEntry(g_probe))
            return std::string(open[next].Lower().utf8_str());
        wxString name;
        long index = 0;
        for (bool more = config.GetFirstGroup(name, index); more; more = config.GetNextGroup(name, index))
            open.push_back((open[next] == "/" ? wxString() : open[next]) + "/" + name);
        config.SetPath("/");
    }
    return std::string();
}

/// The group the reader puts an entry that follows `line` in, `line` following `before`.
std::string groupAfter(const std::string& before, const std::string& line)
{
    const std::string text = before + line + "\n" + g_probe + "=1\n";
    wxLogNull quiet;
    wxMemoryInputStream stream(text.data(), text.size());
    wxFileConfig config(stream, SettingsText::conversion());
    return probeGroup(config);
}

/// Whether the reader takes `line` as a group line, and the group it names ("/" the root): an entry after
/// it goes into its group whatever group was named before it.
bool groupLine(const std::string& line, std::string& path)
{
    if (line.find('[') == std::string::npos)
        return false;
    const std::string alone = groupAfter(std::string(), line);
    if (alone != "/" && !alone.empty())
    {
        path = alone;
        return true;
    }
    path = "/";
    return groupAfter("[qdfzother]\n", line) == "/";
}

/// A line of the settings model with the group it is under.
struct ModelLine
{
    std::string text, group;
};

/// The first group the text names again: the line naming it first and the line naming it again (from 1),
/// 0 for none.
struct NamedAgain
{
    size_t first = 0, again = 0;
};

/// The lines a save over the settings reader writes for the text, in their order: the lines of a group
/// named again under its first line, that line going, the root named again starting anew, empty lines
/// left out.
std::vector<ModelLine> settingsModel(const std::string& text, NamedAgain* namedAgain = nullptr)
{
    std::vector<std::vector<ModelLine>> sections(1);
    std::vector<std::string> names{"/"};
    // The line each group is first named on.
    std::vector<size_t> firstLines{0};
    size_t target = 0, number = 0;
    for (const std::string& line : linesOf(text))
    {
        ++number;
        std::string path;
        if (groupLine(line, path))
        {
            const auto known = std::find(names.begin() + 1, names.end(), path);
            if (path != "/" && known != names.end())
            {
                target = size_t(known - names.begin());
                if (namedAgain && namedAgain->again == 0)
                    *namedAgain = {firstLines[target], number};
                continue;
            }
            names.push_back(path);
            firstLines.push_back(number);
            target = sections.size();
            sections.emplace_back();
        }
        sections[target].push_back({line, names[target]});
    }
    std::vector<ModelLine> lines;
    for (const auto& section : sections)
        for (const ModelLine& line : section)
            if (!line.text.empty())
                lines.push_back(line);
    return lines;
}

/// The name of the entry a line holds as the reader takes it (blanks around it gone, a backslash taking the
/// character after it as it is), empty for none.
std::string entryName(const std::string& line)
{
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
        return std::string();
    std::string name = line.substr(0, equals);
    const size_t first = name.find_first_not_of(" \t\v\f");
    if (first == std::string::npos)
        return std::string();
    name = name.substr(first, name.find_last_not_of(" \t\v\f") + 1 - first);
    std::string unescaped;
    for (size_t i = 0; i < name.size(); ++i)
        unescaped += name[i] == '\\' && i + 1 < name.size() ? name[++i] : name[i];
    return lower(unescaped);
}

/// The changes a store makes to a line by design: the line as it is to be saved.
using Rewrite = std::function<bool(const ModelLine& read, const std::string& saved)>;

/// Whether the saved file reads back whole through the settings reader (nothing a next save would keep
/// aside), and a line the reader tells of is one the input held as it is: a save writes no line of its own
/// that a read then complains of.
void checkReadsBackWhole(const char* store, const wxString& path, const std::string& input,
                         const std::string& asRead, std::string saved)
{
    if (saved.compare(0, 3, "\xEF\xBB\xBF") == 0)
        saved.erase(0, 3);
    const SettingsRead again(path, saved);
    if (again.notWhole)
        fail(store, "the saved file does not read back whole");
    // A key the file names twice is told again at every read; that is the file's, not a line's.
    unsigned long number = 0;
    if (again.problem.StartsWith("line ") && again.problem.Mid(5).BeforeFirst(':').ToULong(&number) &&
        !again.problem.Contains("was first found at line"))
    {
        const std::vector<std::string> savedLines = linesOf(saved);
        // A carriage return ends a line for the reader too.
        const auto readerLines = [](std::string text) {
            std::replace(text.begin(), text.end(), '\r', '\n');
            return linesOf(text);
        };
        std::vector<std::string> inputLines = readerLines(input);
        for (const std::string& line : readerLines(asRead))
            inputLines.push_back(line);
        // A wide text is read as its mark says.
        const fuzzwide::Reading reading = fuzzwide::read(input);
        if (reading.bits != 0)
            for (const std::string& line : readerLines(reading.text))
                inputLines.push_back(line);
        // A mark the wide text's decoding left in front of its first line is read as a mark.
        const auto held = [&inputLines](const std::string& line) {
            return std::find(inputLines.begin(), inputLines.end(), line) != inputLines.end();
        };
        if (number == 0 || number > savedLines.size() ||
            !(held(savedLines[number - 1]) || (number == 1 && held("\xEF\xBB\xBF" + savedLines[0]))))
            fail(store, "a line the save made is not read back without a word",
                 std::string(again.problem.utf8_str()));
    }
}

/// Whether what the box tells of the text read (`text`, its mark taken as `marked` says) promises a save of
/// every line the model holds: a file kept aside for a group named again (whose lines the save writes under
/// its first line) or for a wide text (saved as UTF-8), and for nothing else. A file whose lines the box
/// tells lost from one on (a NUL byte, a line that ends the read) or saved otherwise (a carriage return, a
/// line saved as a comment) promises no more than the copy.
bool toldAsModel(const wxString& path, const std::string& text, const SettingsText::Marked& marked)
{
    const SettingsRead read(path, text, marked);
    wxString told = read.problem;
    // The wide text's sentence comes first, what is told of its lines after it.
    if (marked.wideBits != 0)
        told = told.Contains("; ") ? told.AfterFirst(';').Trim(false) : wxString();
    wxString rest;
    if (!told.StartsWith("line ", &rest))
        return true;
    const wxString after = rest.Mid(rest.BeforeFirst(' ').length());
    return !(after.StartsWith(" and what follows it are not read") || after.StartsWith(" holds NUL bytes") ||
             after.StartsWith(" is not saved back as it is written"));
}

/// A store over the settings reader: the saved file is the model of the input (its mark in front) with the
/// added group and key, or the input was kept aside whole; the saved file reads back whole. A wide text is
/// judged as the harness's own decoding reads it (fuzzwide): one that is no text of its mark's encoding is
/// refused and left as it is, one that is such a text is read as its decoded text is and kept aside whole,
/// and a group named again is told by both its lines with one copy of the file aside. `told`, where the
/// store gives it, is what it told of the file.
void checkReaderStore(const char* store, const wxString& path, const std::string& input,
                      const std::string& addedGroup, const std::string& addedKey,
                      const std::function<bool()>& readChangeAndSave, const Rewrite& rewrite = Rewrite(),
                      const std::function<std::string(const std::string&)>& asRead = nullptr,
                      const wxString* told = nullptr)
{
    const fuzzwide::Reading reading = fuzzwide::read(input);
    // Whether the store starts afresh on the decoded text of a wide one, as a plain file: it may on the
    // wide file then, and only then.
    bool decodedStartsAfresh = false;
    if (reading.bits != 0 && reading.valid)
    {
        const wxString plain = path + ".decoded";
        fuzzfiles::put(plain, fuzzwide::asPlainFile(reading));
        ConfigFile::TakeSetAside();
        // Only a settings file starts afresh.
        if (path == g_folder + "/gui.cfg")
        {
            ConfigFile probe(plain);
        }
        decodedStartsAfresh = !ConfigFile::TakeSetAside().empty();
        wxRemoveFile(plain);
        takeCopies(plain);
    }
    fuzzfiles::put(path, input);
    ConfigFile::TakeSetAside();
    const bool savedOver = readChangeAndSave();
    // A settings file that holds no settings is set aside whole and started afresh: nothing of it is saved.
    const bool startedAfresh = !ConfigFile::TakeSetAside().empty();
    const std::string saved = fuzzfiles::get(path);
    const std::vector<std::string> copies = takeCopies(path);
    // A text that is not in the encoding its mark names is refused and left as it is; every other file is
    // saved over.
    if (reading.bits != 0 && !reading.valid)
    {
        if (savedOver)
            fail(store, "a file that is no text of its mark's encoding is saved over");
        if (saved != input || !copies.empty() || startedAfresh)
            fail(store, "a file that is no text of its mark's encoding is not left as it is");
        return;
    }
    if (!savedOver)
        fail(store, "a file the store could read is not saved");
    if (copies.size() > 1)
        fail(store, "the file was kept aside more than once");
    if (reading.bits != 0 && startedAfresh != decodedStartsAfresh)
        fail(store, startedAfresh ? "a wide text is started afresh where its text is not"
                                  : "a wide text is not started afresh where its text is");
    if (reading.bits != 0 && copies.size() != 1)
        fail(store, "a wide text converted at the save is not kept aside");
    std::string text = reading.text;
    const std::string& mark = reading.utf8Mark;
    if (asRead)
        text = asRead(text);
    checkReadsBackWhole(store, path, input, text, saved);
    if (!copies.empty() && copies[0] != input)
        fail(store, "the copy kept aside is not the file as it was");
    // A group named again, in a text whose lines the reader counts as the harness does (no carriage return)
    // and reads to the end (no NUL byte): told by both its lines, the file kept aside.
    NamedAgain namedAgain;
    const std::vector<ModelLine> model = settingsModel(text, &namedAgain);
    if (namedAgain.again != 0 && !startedAfresh &&
        text.find_first_of(std::string("\r\0", 2)) == std::string::npos)
    {
        if (copies.size() != 1)
            fail(store, "a group named again is saved without a copy of the file aside");
        if (told && !(told->Contains(wxString::Format("line %d names the group ", int(namedAgain.again))) &&
                      told->Contains(wxString::Format(" again, as line %d does", int(namedAgain.first)))))
            fail(store, "a group named again is not told by both its lines", std::string(told->utf8_str()));
    }
    if (!copies.empty())
    {
        SettingsText::Marked asMarked;
        asMarked.mark = reading.utf8Mark;
        asMarked.wideBits = reading.bits;
        asMarked.wideMark = reading.wideMark;
        if (startedAfresh || !toldAsModel(path, text, asMarked))
            return;
    }
    // A line of the file's own that begins with U+FEFF or the bytes of a UTF-16 mark and that the save puts
    // first gets a mark before it.
    const std::string utf8Mark = "\xEF\xBB\xBF";
    const size_t marked = saved.compare(0, 3, utf8Mark) == 0 ? 3 : 0;
    const bool markLike =
        saved.size() >= 3 && (saved.compare(3, 3, utf8Mark) == 0 || saved.compare(3, 2, "\xFF\xFE") == 0 ||
                              saved.compare(3, 2, "\xFE\xFF") == 0);
    if (marked != mark.size() && !(mark.empty() && marked && markLike))
        fail(store, "the byte order mark is not saved as it was");
    std::vector<std::string> lines = linesOf(saved.substr(marked));
    if (saved.size() > marked && saved.back() != '\n')
        fail(store, "the saved file's last line has no end");
    // The added key: its group's line and its own, one after the other.
    const auto added = std::find(lines.begin(), lines.end(), addedGroup);
    if (added == lines.end() || added + 1 == lines.end() || *(added + 1) != addedKey)
        fail(store, "the key set is not saved as it was set");
    lines.erase(added, added + 2);
    for (size_t i = 0; i < std::max(model.size(), lines.size()); ++i)
    {
        if (i >= model.size())
            fail(store, "a line is saved that the file did not hold", lines[i]);
        if (i >= lines.size())
            fail(store, "a line is not saved back", model[i].text);
        if (lines[i] != model[i].text && !(rewrite && rewrite(model[i], lines[i])))
            fail(store, "a line is not saved back as it was, or not in its place", model[i].text);
    }
}

/// The name the input holds nowhere, as the reader would match it (case and a backslash aside), for the
/// key each store sets.
std::string freeName(const std::string& input)
{
    std::string folded = lower(input);
    folded.erase(std::remove(folded.begin(), folded.end(), '\\'), folded.end());
    std::string name = "quordeskfuzz";
    for (int n = 0; folded.find(name) != std::string::npos; ++n)
        name = "quordeskfuzz" + std::to_string(n);
    return name;
}

/// What the races cache reads in place of the input: the mark of a value the settings library would not
/// change ("!" before its name) gone, and blanks inside a group line's brackets.
std::string racesText(const std::string& input)
{
    std::string out;
    for (size_t start = 0; start < input.size();)
    {
        const size_t end = std::min(input.find('\n', start), input.size() - 1) + 1;
        std::string line = input.substr(start, end - start);
        start = end;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
        {
            out += line;
            continue;
        }
        if (line[first] == '!')
            line.erase(first, line.find_first_not_of(" \t!", first) - first);
        const size_t open = line.find_first_not_of(" \t");
        const size_t close = line.find(']');
        if (open != std::string::npos && line[open] == '[' && close != std::string::npos && close > open)
        {
            size_t last = close;
            while (last > open + 1 && (line[last - 1] == ' ' || line[last - 1] == '\t'))
                --last;
            line.erase(last, close - last);
            size_t inner = open + 1;
            while (inner < line.size() && (line[inner] == ' ' || line[inner] == '\t'))
                ++inner;
            line.erase(open + 1, inner - open - 1);
        }
        out += line;
    }
    return out;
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
    // A wide text holds its names as the decoded text does.
    const fuzzwide::Reading reading = fuzzwide::read(input);
    const std::string name = freeName(input + "\n" + reading.text);
    DirHelper::Scope dirs;
    DirHelper::SetPath(DH_CONFIG, g_folder);

    wxString told;
    checkReaderStore(
        "settings file", g_folder + "/gui.cfg", input, "[" + name + "]", "added=1",
        [&name, &told] {
            ConfigFile cfg(g_folder + "/gui.cfg");
            told = cfg.loadProblem();
            cfg.write("/" + name + "/added", wxString("1"));
            return cfg.save();
        },
        Rewrite(), nullptr, &told);
    // A proxy password in the clear goes into the secrets store; the file then points to it.
    checkReaderStore(
        "preferences", g_folder + "/qdsettings.ini", input, "[" + name + "]", "added=1",
        [&name] {
            QDPreferences::Scope store(std::make_unique<FileSecretProtector>(g_folder + "/secrets"));
            QDPreferences::SetValue("/" + name + "/added", "1");
            return QDPreferences::Save();
        },
        [](const ModelLine& read, const std::string& saved) {
            return read.group == "/web" && entryName(read.text) == "proxy_pass" &&
                   entryName(saved) == "proxy_pass" &&
                   (saved.substr(saved.find('=') + 1) == QDPreferences::PROTECTED_MARKER ||
                    saved.substr(saved.find('=') + 1).empty());
        });
    wxRemoveFile(g_folder + "/secrets/secrets");
    checkReaderStore(
        "races cache", RacesCache::getConfigFilePath(), input, "[" + name + ".csv]", "1=2",
        [&name] {
            RacesCache cache;
            cache.initConfig();
            cache.setGearNumber("/logs/" + name + ".csv", 1, 2);
            return cache.save();
        },
        Rewrite(), racesText);

    // The secrets file: byte for byte, the new key's line added at its end.
    const wxString secrets = g_folder + "/secrets/secrets";
    fuzzfiles::put(secrets, input);
    const bool stored = FileSecretProtector(g_folder + "/secrets").store("/" + name, "1");
    // A wide file that is text of its mark's encoding is written back in it, one that is not is left as it
    // is.
    if (reading.bits != 0 && !reading.valid)
    {
        if (stored || fuzzfiles::get(secrets) != input)
            fail("secrets file", "a file that is no text of its mark's encoding is changed");
        return 0;
    }
    if (!stored)
        fail("secrets file", "the store failed");
    std::string expected = reading.bits != 0 ? reading.text : input;
    // A UTF-8 mark alone is no line.
    if (!expected.empty() && expected.back() != '\n' && (reading.bits != 0 || expected != "\xEF\xBB\xBF"))
        expected += '\n';
    expected += "/" + name + "=31\n";
    if (reading.bits != 0)
        expected = reading.wideMark + fuzzwide::inWideText(reading, expected);
    if (fuzzfiles::get(secrets) != expected)
        fail("secrets file", "a line the store did not change is saved back otherwise");
    return 0;
}
