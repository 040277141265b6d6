// Feeds arbitrary bytes to the readers of the settings files: a settings file, "qdsettings.ini" with
// "preferences.xml", and the secrets file. None may crash, and a settings file saved from what was
// read must read back the same, and never be set aside at the next start; a settings file the program
// saved is saved back byte for byte when it is read and saved again, and a file of sound lines (each one
// a group, a comment or an entry the reader keeps, ended by a line feed) is saved back as it was; one that
// names a group again is told by both its lines, kept aside once as it was and saved as the box told, the
// lines under the group gathered; one that gives a key twice in one group is told by both its lines and
// saved with both. A wide text (its mark and its text read by the harness's own decoding, fuzzwide) is
// judged as its text: one of sound lines is told as read whole and converted (or, with a key given twice, as
// converted and by that key's lines), kept aside once as it was and saved as its text in UTF-8; one that is
// no text of its mark's encoding is refused and left as it is. The settings file as the main settings of the
// program gives the AIM port's settings: a port stored there is the port read.
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/ConfigFile.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "config/SecretProtector.h"
#include "display/AIMPortSettings.h"
#include "fuzz/FailOnAssert.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzWideText.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {
void put(const wxString& path, const uint8_t* data, size_t size)
{
    fuzzfiles::put(path, std::string(reinterpret_cast<const char*>(data), size));
}

// Every entry of every group, as "group/key=value" lines.
std::string dump(ConfigFile& cfg, const wxString& group, int depth)
{
    if (depth > 64)
        return std::string();
    cfg.setPath(group.empty() ? wxString("/") : group);
    std::string out;
    wxString name;
    long index = 0;
    for (bool more = cfg.getFirstEntry(name, index); more; more = cfg.getNextEntry(name, index))
        out += std::string((group + "/" + name + "=" + cfg.read(name, wxString())).utf8_str()) + "\n";
    return out;
}
} // namespace

namespace {
wxString g_folder;

/// Whether `line` is a group line of one plain name ("[name]" of letters, digits, "_", "-" and ".", at the
/// line's start, not "." nor ".."), and then the name as the reader matches it (whatever its case).
bool plainGroup(const std::string& line, std::string& name)
{
    if (line.size() < 3 || line.front() != '[' || line.back() != ']')
        return false;
    name = line.substr(1, line.size() - 2);
    for (char& c : name)
    {
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            return false;
        c = char(tolower(static_cast<unsigned char>(c)));
    }
    return name.find_first_not_of('.') != std::string::npos || name.size() > 2;
}

/// The first group a file names again: the line naming it first and the line naming it again (from 1).
struct NamedAgain
{
    int first = 0, again = 0;
};

/// The file as the box of a group named again tells it saved: the lines under a group named again follow
/// those under its first line, and the line naming it again goes. `plain` false (nothing made) when a group
/// line is no plain one (plainGroup), whose group the reader alone knows.
std::string gathered(const std::string& bytes, bool& plain, NamedAgain& namedAgain)
{
    std::vector<std::string> names{std::string()};
    std::vector<int> firstLines{0};
    std::vector<std::string> sections(1);
    size_t target = 0;
    plain = true;
    namedAgain = NamedAgain();
    int number = 0;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);)
    {
        ++number;
        std::string name;
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '[')
        {
            if (!plainGroup(line, name))
            {
                plain = false;
                return std::string();
            }
            const auto known = std::find(names.begin() + 1, names.end(), name);
            if (known != names.end())
            {
                target = size_t(known - names.begin());
                if (namedAgain.again == 0)
                    namedAgain = {firstLines[target], number};
                continue;
            }
            names.push_back(name);
            firstLines.push_back(number);
            target = sections.size();
            sections.emplace_back();
        }
        sections[target] += line + "\n";
    }
    std::string out;
    for (const std::string& section : sections)
        out += section;
    return out;
}

/// The first key a file gives again within one group, as the reader matches keys and groups (whatever their
/// case, without the blanks around them): the line giving it first and the line giving it again (from 1),
/// and the key. `again` 0 when none is given twice; `readersOwn` when the reader's own rules decide: a group
/// line of no plain name (plainGroup), which it alone matches, or a key given again of which either names a
/// key it keeps from changes ("!key"), told in words of its own.
struct KeyAgain
{
    int first = 0, again = 0;
    std::string key;
    bool readersOwn = false;
};

KeyAgain keyGivenAgain(const std::string& bytes)
{
    const auto folded = [](std::string text) {
        for (char& c : text)
            c = char(tolower(static_cast<unsigned char>(c)));
        return text;
    };
    struct Given
    {
        int line;
        bool kept;
    };
    std::map<std::string, std::map<std::string, Given>> groups;
    std::string group;
    int number = 0;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);)
    {
        ++number;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == ';' || line[first] == '#')
            continue;
        if (line[first] == '[')
        {
            if (!plainGroup(line.substr(first, line.find_last_not_of(" \t") + 1 - first), group))
                return {0, 0, std::string(), true};
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos || equals == first)
            continue;
        const std::string key = line.substr(first, line.find_last_not_of(" \t", equals - 1) + 1 - first);
        const bool kept = key[0] == '!';
        const auto known = groups[group].emplace(folded(key.substr(kept ? 1 : 0)), Given{number, kept});
        if (!known.second)
            return {known.first->second.line, number, key, kept || known.first->second.kept};
    }
    return KeyAgain();
}

/// A file the reader takes line by line as it is: every line ended by a line feed (no carriage return), no
/// byte outside printable ASCII but tab, no quote or backslash (which the reader escapes or reads as
/// mended), no blank line (the writer keeps none before a group), no group named twice unless `again`
/// (then one named again is saved where gathered says), and an entry line has a name before its "=".
bool soundLines(const std::string& bytes, bool again = false)
{
    if (!bytes.empty() && bytes.back() != '\n')
        return false;
    std::set<std::string> groups;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);)
    {
        for (unsigned char c : line)
            if ((c < 0x20 && c != '\t') || c >= 0x7F || c == '"' || c == '\\')
                return false;
        const size_t first = line.find_first_not_of(" \t");
        // The writer keeps no blank line before a group.
        if (first == std::string::npos)
            return false;
        if (line[first] == ';' || line[first] == '#')
            continue;
        if (line[first] == '[')
        {
            const size_t close = line.find(']', first);
            if (close == std::string::npos || line.find_first_not_of(" \t", close + 1) != std::string::npos ||
                (!groups.insert(line.substr(first, close - first)).second && !again))
                return false;
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos || line.find_first_not_of(" \t") == equals)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    // The configuration reader asserts on names it then refuses anyway (an empty key, a line moved into
    // a group); any other assertion still fails the run.
    fuzzasserts::tolerate("fileconf.cpp", "!strName.empty()");
    fuzzasserts::tolerate("fileconf.cpp", "!m_pParent || !m_pLine || !pLine");
    g_folder = fuzzfiles::folder("settings");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString& folder = g_folder;

    const wxString settings = folder + "/v7azu.cfg";
    put(settings, data, size);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const fuzzwide::Reading reading = fuzzwide::read(input);
    // A wide text that is no text of its mark's encoding: no store saves over it.
    const bool refused = reading.bits != 0 && !reading.valid;
    // A file of sound lines read whole and saved, nothing asked of it, is saved back as it was.
    {
        const wxString plain = folder + "/plain.cfg";
        put(plain, data, size);
        ConfigFile::TakeSetAside();
        wxString told;
        bool savedOver = false;
        {
            ConfigFile cfg(plain);
            told = cfg.loadProblem();
            savedOver = cfg.save();
        }
        const bool setAside = !ConfigFile::TakeSetAside().empty();
        const std::string saved = fuzzfiles::get(plain);
        std::vector<std::string> copies;
        {
            wxArrayString names;
            wxDir::GetAllFiles(folder, &names, "plain.cfg.unreadable-*", wxDIR_FILES);
            for (const wxString& copy : names)
            {
                copies.push_back(fuzzfiles::get(copy));
                wxRemoveFile(copy);
            }
        }
        const auto stop = [](const char* what) {
            fprintf(stderr, "settings_files: %s\n", what);
            abort();
        };
        if (refused)
        {
            if (savedOver || saved != input || !copies.empty() || setAside ||
                !told.Contains(wxString::Format("not UTF-%d text", reading.bits)))
                stop("a settings file that is no text of its mark's encoding is not refused and left as it "
                     "is");
        }
        else if (!savedOver)
            stop("a settings file that could be read is not saved");
        // What the reader is given: the text behind the mark, a wide one in UTF-8.
        const std::string& text = reading.text;
        if (!refused && reading.bits == 0 && told.empty() && !setAside && soundLines(input) && saved != input)
            stop("a settings file of sound lines read whole is saved back otherwise");
        // A key given twice in one group is kept on both its lines: the reader tells it, and the file is then
        // judged by that rule below, not as one read whole.
        const KeyAgain keyAgain = keyGivenAgain(text);
        const bool sound = !refused && soundLines(text) && !keyAgain.readersOwn;
        // A wide text of sound lines: told as read whole and converted, kept aside once as it was, its text
        // saved in UTF-8.
        if (sound && reading.bits != 0 && keyAgain.again == 0)
        {
            if (setAside)
                stop("a wide settings file of sound lines is set aside as one holding no settings");
            if (told != wxString::Format("UTF-%d text, as its byte order mark says: it was read whole and "
                                         "converted, and is saved as UTF-8",
                                         reading.bits))
                stop("a wide settings file of sound lines is not told as read whole and converted");
            if (copies.size() != 1 || copies[0] != input)
                stop("a wide settings file converted at the save is not kept aside once as it was");
            if (saved != text)
                stop("a wide settings file of sound lines is not saved as its text");
        }
        // A key given twice: told by both its lines and saved with both as its text in UTF-8, nothing lost; a
        // wide text is told as converted too and kept aside once as it was, a plain one is not copied.
        if (sound && keyAgain.again != 0)
        {
            const wxString converted = wxString::Format(
                "it is UTF-%d text, as its byte order mark says, and is saved as UTF-8", reading.bits);
            if (setAside)
                stop("a settings file of sound lines with a key given twice is set aside");
            if (!told.Contains(wxString::Format("line %d: key '%s' was first found at line %d",
                                                keyAgain.again, keyAgain.key, keyAgain.first)))
                stop("a key given twice is not told by both its lines");
            if (reading.bits != 0 && !told.StartsWith(converted))
                stop("a wide settings file with a key given twice is not told as converted");
            if (reading.bits != 0 ? copies.size() != 1 || copies[0] != input : !copies.empty())
                stop("a settings file with a key given twice is not kept aside once when converted, or is "
                     "copied when it is not");
            if (saved != reading.utf8Mark + text)
                stop("a settings file with a key given twice is not saved with both its lines");
        }
        // A group named again: told by both its lines, kept aside once as it was, and saved as the box told,
        // its lines gathered.
        bool plainNames = false;
        NamedAgain namedAgain;
        const std::string gatheredText = gathered(text, plainNames, namedAgain);
        if (!refused && !setAside && soundLines(text, true) && plainNames && namedAgain.again != 0)
        {
            if (!(told.Contains(wxString::Format("line %d names the group ", namedAgain.again)) &&
                  told.Contains(wxString::Format(" again, as line %d does", namedAgain.first))))
                stop("a group named again is not told by both its lines");
            if (copies.size() != 1 || copies[0] != input)
                stop("a settings file with a group named again is not kept aside once as it was");
            if (saved != reading.utf8Mark + gatheredText)
                stop("a settings file of sound lines with a group named again is not saved as the box told");
        }
    }
    std::string first;
    {
        ConfigFile cfg(settings);
        first = dump(cfg, "", 0);
        cfg.getNumberOfEntries(true);
        cfg.read("/communication/serial/baudrate", 19200L);
        cfg.read("x", 1.5);
        if (cfg.save() == refused)
            abort();
    }
    ConfigFile::TakeSetAside();
    {
        ConfigFile again(settings);
        if (dump(again, "", 0) != first || !ConfigFile::TakeSetAside().empty())
            abort();
    }
    // What the program saved comes back byte for byte when read and saved again.
    const std::string saved = fuzzfiles::get(settings);
    {
        ConfigFile again(settings);
        if (again.save() == refused)
            abort();
    }
    if (fuzzfiles::get(settings) != saved)
    {
        fprintf(stderr, "settings_files: a saved settings file read and saved again is not the same bytes\n");
        abort();
    }
    // A file the reader did not take whole was moved aside by the save, as the user's copy.
    wxArrayString aside;
    wxDir::GetAllFiles(folder, &aside, "v7azu.cfg.unreadable-*", wxDIR_FILES);
    for (const wxString& copy : aside)
        wxRemoveFile(copy);

    DirHelper::Scope dirs;
    DirHelper::SetPath(DH_CONFIG, folder);
    put(folder + "/preferences.xml", data, size);
    put(folder + "/qdsettings.ini", data, size);
    {
        QDPreferences::Scope store(std::make_unique<FileSecretProtector>(folder + "/secrets"));
        QDPreferences::GetValue("/general/maxbackuped");
        QDPreferences::GetValueLong("/general/maxbackuped");
        QDPreferences::GetValueDouble("/gauges/maps_latitude");
        QDPreferences::GetValue(QDPreferences::PROXY_PASS_KEY);
    }
    put(settings, data, size);
    {
        ConfigHelper2::Scope configs;
        ConfigHelper2::init();
        const SerialConfig port = AIMPortSettings::load();
        ConfigFile cfg(settings);
        cfg.setPath("/aimsettings");
        if (cfg.hasEntry("port") && port.getPortName() != cfg.read("port", wxString()))
            abort();
    }

    wxFileName::Mkdir(folder + "/secrets");
    put(folder + "/secrets/secrets", data, size);
    wxString secret;
    FileSecretProtector(folder + "/secrets").load(QDPreferences::PROXY_PASS_KEY, secret);
    return 0;
}
