// Settings file: parsed once from memory, every save a complete atomic rewrite.
#include "config/ConfigFile.h"
#include "common/AtomicFile.h"
#include "common/Logger.h"
#include "common/QuietWxLog.h"
#include "common/TextChars.h"
#include "config/ErrorPresenter.h"
#include "config/SettingsText.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/thread.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {
bool parseLong(const wxString& text, long* value)
{
    long parsed = 0;
    if (!text.ToLong(&parsed))
        return false;
    *value = parsed;
    return true;
}
/// Catches what the settings reader reports about lines it cannot take (it logs them and goes on without
/// them) while it parses one file on this thread.
class ParseProblems : public wxLog
{
public:
    ParseProblems()
    {
        m_enabled = wxLog::EnableLogging(true);
        m_main = wxThread::IsMain();
        m_previous = m_main ? wxLog::SetActiveTarget(this) : wxLog::SetThreadActiveTarget(this);
    }
    ~ParseProblems() override
    {
        if (m_main)
            wxLog::SetActiveTarget(m_previous);
        else
            wxLog::SetThreadActiveTarget(m_previous);
        wxLog::EnableLogging(m_enabled);
    }
    wxString first;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning && first.empty())
            first = message;
    }

private:
    wxLog* m_previous = nullptr;
    bool m_enabled = true;
    bool m_main = true;
};

/// The number of the first line of the file that a save of what was read would leave out, 0 when none;
/// what that save writes in `savedText`. The reader keeps a line it cannot take as it is, but stops at some
/// errors (a group line cut short) and drops the rest of the file.
int firstLostLine(const std::string& bytes, wxFileConfig& config, std::string* savedText = nullptr)
{
    wxMemoryOutputStream out;
    if (!config.Save(out, SettingsText::conversion()))
        return 1;
    std::string saved(out.GetLength(), '\0');
    if (!saved.empty())
        out.CopyTo(&saved[0], saved.size());
    if (savedText)
        *savedText = saved;
    // Lines with their numbers; blank ones are nothing to lose.
    auto lines = [](wxString text) {
        std::vector<std::pair<int, wxString>> all;
        // A lone carriage return ends a line for the reader as a line feed does.
        text.Replace("\r\n", "\n");
        text.Replace("\r", "\n");
        const wxArrayString split = wxSplit(text, '\n', '\0');
        for (size_t i = 0; i < split.size(); ++i)
        {
            wxString line = split[i];
            line.Trim(true).Trim(false);
            if (!line.empty())
                all.emplace_back(int(i) + 1, line);
        }
        return all;
    };
    const wxString read = SettingsText::decode(bytes);
    std::multiset<wxString> kept;
    for (const auto& line : lines(SettingsText::decode(saved)))
        kept.insert(line.second);
    for (const auto& line : lines(read))
    {
        auto found = kept.find(line.second);
        if (found == kept.end())
            return line.first;
        kept.erase(found);
    }
    return 0;
}

/// Bytes no settings file holds (NUL and the other control characters but tab, line feed, carriage return
/// and form feed).
bool isControl(unsigned char c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f';
}

/// A line as a settings file has them: a group, a comment, or an entry with a name of plain characters.
bool settingsLike(const std::string& line)
{
    for (unsigned char c : line)
        if (isControl(c))
            return false;
    if (line[0] == '[' || line[0] == ';' || line[0] == '#')
        return true;
    const size_t equals = line.find('=');
    if (equals == 0 || equals == std::string::npos)
        return false;
    for (size_t i = 0; i < equals; ++i)
        if (static_cast<unsigned char>(line[i]) >= 0x80)
            return false;
    return true;
}

/// The number of the first line that is not blank (1-based), 0 when every line is.
int firstFilledLine(const std::string& bytes)
{
    int line = 1;
    bool blank = true;
    for (char c : bytes)
    {
        if (c == '\n')
        {
            if (!blank)
                return line;
            ++line;
        }
        else if (c != ' ' && c != '\t' && c != '\r')
            blank = false;
    }
    return blank ? 0 : line;
}

/// Bytes that are not a settings file at all: control characters where text belongs, and fewer than half
/// of the lines a group, a comment or an entry.
bool holdsNoSettings(const std::string& bytes)
{
    if (std::none_of(bytes.begin(), bytes.end(),
                     [](char c) { return isControl(static_cast<unsigned char>(c)); }))
        return false;
    int filled = 0, like = 0;
    size_t start = 0;
    while (start < bytes.size())
    {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        const size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos)
        {
            ++filled;
            like += settingsLike(line.substr(first)) ? 1 : 0;
        }
        start = end + 1;
    }
    return 2 * like < filled;
}

/// The path ("/a/b", "" the root) of the group holding `key` in the reader, from its current path down.
bool groupOfEntry(wxFileConfig& config, const wxString& key, int depth, std::string& path)
{
    if (config.HasEntry(key))
    {
        // The reader matches group names whatever their case.
        path = std::string(config.GetPath().Lower().utf8_str());
        return true;
    }
    if (depth > 64)
        return false;
    wxArrayString names;
    wxString name;
    long index = 0;
    for (bool more = config.GetFirstGroup(name, index); more; more = config.GetNextGroup(name, index))
        names.Add(name);
    const wxString here = config.GetPath();
    for (const wxString& group : names)
    {
        config.SetPath(here + "/" + group);
        if (groupOfEntry(config, key, depth + 1, path))
            return true;
    }
    config.SetPath(here.empty() ? wxString("/") : here);
    return false;
}

/// Whether `line` is "[name]" or "[name/name...]" of names of letters, digits, "_", "-" and "." (none "."
/// or ".."), nothing around it; then the group's path as the reader names it ("/name", matched without
/// regard to case).
bool plainGroupLine(const char* line, size_t length, std::string& path)
{
    if (length < 3 || line[0] != '[' || line[length - 1] != ']')
        return false;
    // The length of the name being read and how many of its characters are dots.
    size_t component = 0, dots = 0;
    for (size_t i = 1; i < length; ++i)
    {
        const char c = line[i];
        if (c == '/' || i + 1 == length)
        {
            if (component == 0 || (dots == component && component <= 2))
                return false;
            component = dots = 0;
        }
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                 c == '-' || c == '.')
        {
            ++component;
            dots += c == '.' ? 1 : 0;
        }
        else
            return false;
    }
    path.assign(1, '/');
    path.append(line + 1, length - 2);
    for (char& c : path)
        c = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
    return true;
}

bool plainGroupLine(const std::string& line, std::string& path)
{
    return plainGroupLine(line.data(), line.size(), path);
}

/// Where the reader puts an entry that follows `line`, which follows `before` (a group line, or nothing).
std::string groupAfterLine(const std::string& before, const std::string& line, const wxMBConv& conversion)
{
    static const char* const key = "quordesk-group-probe";
    const std::string text = before + line + "\n" + key + "=1\n";
    wxMemoryInputStream stream(text.data(), text.size());
    wxFileConfig config(stream, conversion);
    config.SetPath("/");
    std::string path;
    return groupOfEntry(config, key, 0, path) ? path : std::string("?");
}

/// Whether `line` (without its end) is a group line as the settings reader takes it, and then the group's
/// path ("/a/b", "" the root). The reader itself decides: a group line leads the entry after it into its
/// group, any other line leaves it where it was (in the root, or behind a group line of another name).
bool groupLinePath(const std::string& line, const wxMBConv& conversion, std::string& path)
{
    if (line.find('[') == std::string::npos)
        return false;
    // The line as the writer writes a group's, of plain names: what the reader makes of it is known without
    // asking it (two reads of a line for every group of the file cost more than the file's own read).
    if (plainGroupLine(line, path))
        return true;
    QuietWxLog quiet;
    path = groupAfterLine(std::string(), line, conversion);
    if (!path.empty())
        return path != "?";
    // The root's own line ("[]"), or no group line at all.
    return groupAfterLine("[a]\n", line, conversion).empty();
}

/// A line as the settings reader can take it without tripping an assertion (a message box in the program)
/// that it would then go on from anyway: an entry without a name ("=x", "  \\=x") becomes a comment, so that
/// the line stays in the file; in a quoted value, a quote before the last character is escaped, so that it
/// is read as the character it is. Walks the line as the reader does (it stops at a NUL). Returns whether
/// the line changed.
bool takeableLine(std::string& bytes, const wxMBConv& conversion)
{
    if (bytes.find('=') == std::string::npos)
        return false;
    // Most lines begin with a printable character other than "=" (so their name is not empty) and hold no
    // quote nor backslash: nothing to change, known without decoding the line.
    const size_t filled = bytes.find_first_not_of(" \t\v\f\r");
    if (filled != std::string::npos && bytes[filled] > ' ' && bytes[filled] < 0x7F && bytes[filled] != '=' &&
        bytes.find_first_of("\"\\") == std::string::npos)
        return false;
    wxString line(bytes.data(), conversion, bytes.size());
    const size_t n = line.length();
    auto at = [&](size_t k) { return k < n ? wxChar(line[k].GetValue()) : wxChar(0); };
    size_t start = 0;
    while (at(start) != 0 && wxIsspace(at(start)))
        ++start;
    const wxChar first = at(start);
    if (first == 0 || first == ';' || first == '#' || first == '[')
        return false;
    size_t end = start;
    while (at(end) != 0 && at(end) != '=')
    {
        if (at(end) == '\\' && at(++end) == 0)
            break;
        ++end;
    }
    wxString raw = line.Mid(start, end - start);
    raw.Trim();
    wxString name;
    for (size_t k = 0; k < raw.length(); ++k)
    {
        if (raw[k] == '\\' && ++k >= raw.length())
            break;
        name += raw[k];
    }
    size_t equals = end;
    while (at(equals) != 0 && wxIsspace(at(equals)))
        ++equals;
    if (at(equals) != '=')
        return false;
    if (name.empty())
    {
        bytes.insert(0, ";");
        return true;
    }
    size_t value = equals + 1;
    while (at(value) != 0 && wxIsspace(at(value)))
        ++value;
    if (at(value) != '"')
        return false;
    size_t last = value;
    while (at(last) != 0)
        ++last;
    // The value runs to the end of the line or to a NUL; only its last character may close the quote.
    wxString escaped = line.Left(value + 1);
    bool changed = false;
    for (size_t k = value + 1; k < last; ++k)
    {
        const wxChar c = at(k);
        if (c == '\\' && k + 1 < last)
        {
            escaped += c;
            escaped += at(++k);
            continue;
        }
        if (c == '"' && k + 1 != last)
        {
            escaped += '\\';
            changed = true;
        }
        escaped += c;
    }
    if (!changed)
        return false;
    escaped += line.Mid(last);
    const wxScopedCharBuffer encoded = escaped.mb_str(conversion);
    bytes.assign(encoded.data(), encoded.length());
    return true;
}

/// Whether a file has nothing mergeRepeatedGroups would change, known in one pass over its lines without
/// copying them: no line an entry without a name or a quote could make takeableLine change, and only plain
/// group lines (plainGroupLine), each naming another group. False when a closer look is needed.
bool nothingToGather(const std::string& bytes)
{
    std::unordered_set<std::string> groups;
    std::string path;
    const char* const end = bytes.data() + bytes.size();
    for (const char* line = bytes.data(); line < end;)
    {
        // One pass over the line: where it ends and what it holds.
        bool group = false, entry = false, special = false;
        const char* p = line;
        for (; p < end && *p != '\n' && *p != '\r' && *p != '\0'; ++p)
        {
            group |= *p == '[';
            entry |= *p == '=';
            special |= *p == '"' || *p == '\\';
        }
        const size_t length = size_t(p - line);
        const char* const start = line;
        line = p + 1;
        if (group)
        {
            if (!plainGroupLine(start, length, path) || !groups.insert(path).second)
                return false;
        }
        else if (entry)
        {
            const char* filled = start;
            while (*filled == ' ' || *filled == '\t' || *filled == '\v' || *filled == '\f')
                ++filled;
            if (special || *filled <= ' ' || *filled >= 0x7F || *filled == '=')
                return false;
        }
        // The reader sees the text up to a NUL byte only.
        if (p < end && *p == '\0')
            break;
    }
    return true;
}

/// What mergeRepeatedGroups moved: the file's own number of each line it gives the reader (the reader's
/// line numbers are told as the file numbers them) and the first group line it left out.
struct Gathering
{
    /// The file's number (from 1) of each line of the gathered text; empty when nothing moved.
    std::vector<int> fileLine;
    /// The first line naming a group again and the line naming it first; 0 when no group is named twice.
    int again = 0, first = 0;
    /// The text of the line naming it again.
    std::string group;

    /// The file's number of the gathered text's line `line` (from 1).
    int inFile(int line) const
    {
        return line >= 1 && size_t(line) <= fileLine.size() ? fileLine[size_t(line) - 1] : line;
    }
};

/// Gathers the groups a file names more than once into the first place each is named: the lines of a
/// later "[group]" follow those of the first, and its own line goes. The reader takes one group line per
/// group only (it trips over a second), and so every entry of the file is read: where both name a key, the
/// later one wins, as it does within one group. Every line is made one the reader takes without an
/// assertion (takeableLine; `mended` counts them, `firstMended` is the number of the first). Returns how
/// many group lines were merged away.
int mergeRepeatedGroups(std::string& bytes, const wxMBConv& conversion, int& mended,
                        int* firstMended = nullptr, Gathering* gathering = nullptr)
{
    mended = 0;
    if (nothingToGather(bytes))
        return 0;
    // The reader sees the text up to a NUL byte only: that part is gathered, what follows stays behind it
    // as it is (the reader leaves it out, and the save keeps the file aside for it).
    const size_t nul = bytes.find('\0');
    const std::string hidden = nul == std::string::npos ? std::string() : bytes.substr(nul);
    const std::string visible = bytes.substr(0, nul);
    // The lines with their ends; a lone carriage return ends a line for the reader too.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < visible.size(); ++i)
    {
        if (visible[i] == '\n' || visible[i] == '\r')
        {
            if (visible[i] == '\r' && i + 1 < visible.size() && visible[i + 1] == '\n')
                ++i;
            lines.push_back(visible.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < visible.size())
        lines.push_back(visible.substr(start));
    // Sections: the lines before the first group line, then each group line with the lines under it.
    std::vector<std::vector<size_t>> sections(1);
    std::map<std::string, size_t> firstOf;
    int merged = 0;
    size_t target = 0;
    mended = 0;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::string line = lines[i];
        std::string ending;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        {
            ending.insert(ending.begin(), line.back());
            line.pop_back();
        }
        if (takeableLine(line, conversion))
        {
            lines[i] = line + ending;
            if (mended++ == 0 && firstMended)
                *firstMended = int(i) + 1;
        }
        std::string path;
        if (groupLinePath(line, conversion, path))
        {
            // The root may be named any number of times; each time starts a section of its own.
            const auto known = path.empty() ? firstOf.end() : firstOf.find(path);
            if (known != firstOf.end())
            {
                target = known->second;
                if (merged++ == 0 && gathering)
                {
                    gathering->again = int(i) + 1;
                    gathering->first = int(sections[target].front()) + 1;
                    gathering->group = line;
                }
                continue;
            }
            if (!path.empty())
                firstOf[path] = sections.size();
            target = sections.size();
            sections.emplace_back();
        }
        sections[target].push_back(i);
    }
    if (merged == 0 && mended == 0)
        return 0;
    std::string joined;
    joined.reserve(bytes.size() + 1);
    for (const auto& section : sections)
        for (size_t i : section)
        {
            // A section's last line may have had no end (the file's last line): the next one starts anew.
            if (!joined.empty() && joined.back() != '\n' && joined.back() != '\r')
                joined.push_back('\n');
            joined += lines[i];
            if (gathering)
                gathering->fileLine.push_back(int(i) + 1);
        }
    bytes.swap(joined);
    bytes += hidden;
    return merged;
}

/// NUL bytes are what a write cut short (a power loss) leaves: the reader stops at the first, and the part of
/// its line before it would be read as a line of its own (a key cut in two, "show_bg" without its "="),
/// which a save would write as such. Leaves the whole lines before it only; returns the number of its line,
/// 0 when the bytes hold no NUL.
int cutAtNul(std::string& bytes)
{
    const size_t nul = bytes.find('\0');
    if (nul == std::string::npos)
        return 0;
    const size_t lineStart = bytes.find_last_of("\r\n", nul);
    const size_t kept = lineStart == std::string::npos ? 0 : lineStart + 1;
    int line = 1;
    // A lone carriage return ends a line too.
    for (size_t i = 0; i < kept; ++i)
        line += bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= kept || bytes[i + 1] != '\n')) ? 1 : 0;
    bytes.erase(kept);
    return line;
}

std::mutex s_asideLock;
std::vector<ConfigFile::SetAside> s_setAside;

/// The reader names no file ("file '', line 4: ..."): the line's own part is what the user needs. The
/// reader counts its lines from 1 but a key's first place from 0 ("line 19: key 'a' was first found at
/// line 17" for a key on line 18): the line is told as the file numbers it, where a group named twice
/// moved the lines the reader was given.
wxString lineOfProblem(const wxString& message, const Gathering& gathering)
{
    const int at = message.Find("line ");
    wxString rest;
    wxString line = at != wxNOT_FOUND                        ? message.Mid(at)
                    : message.StartsWith("file '': ", &rest) ? rest.Trim()
                                                             : message;
    static const wxString first = "was first found at line ";
    const int found = line.Find(first);
    unsigned long number = 0;
    if (found != wxNOT_FOUND)
    {
        const wxString tail = line.Mid(size_t(found) + first.length());
        const wxString digits = tail.BeforeFirst('.');
        if (digits.ToULong(&number) && number < INT_MAX)
            line = line.Left(size_t(found) + first.length()) +
                   wxString::Format("%d", gathering.inFile(int(number) + 1)) + tail.Mid(digits.length());
    }
    wxString told;
    if (line.StartsWith("line ", &told))
    {
        const wxString digits = told.BeforeFirst(':');
        if (digits.ToULong(&number) && number < INT_MAX)
            line = wxString::Format("line %d", gathering.inFile(int(number))) + told.Mid(digits.length());
    }
    return line;
}
} // namespace

SettingsRead::SettingsRead(const wxString& path, std::string bytes, const SettingsText::Marked& marked)
{
    if (marked.undecodable)
    {
        unreadable = true;
        bytes.clear();
    }
    // The writer ends every line with a line feed alone: a carriage return the reader sees is not saved.
    int carriageReturn = 0;
    for (size_t i = 0, line = 1; i < bytes.size() && bytes[i] != '\0'; ++i)
    {
        if (bytes[i] == '\r')
        {
            carriageReturn = int(line);
            break;
        }
        line += bytes[i] == '\n' ? 1 : 0;
    }
    const int nulLine = cutAtNul(bytes);
    int mended = 0, firstMended = 0;
    Gathering gathering;
    const int merged =
        mergeRepeatedGroups(bytes, SettingsText::conversion(), mended, &firstMended, &gathering);
    if (merged > 0 || mended > 0)
        Logger::log(0,
                    wxString::Format("Settings: %s names %d group(s) again (their entries are read into the "
                                     "group's first place) and has %d line(s) read as comments or with "
                                     "their quotes escaped",
                                     path, merged, mended));
    // A run of bytes that is no UTF-8 (edited by hand or in an 8-bit code page, a cut character) keeps its
    // bytes and is shown as U+FFFD: the entries around it are read as they are, and a save writes every byte
    // back.
    if (!SettingsText::isUtf8(bytes))
        Logger::log(0, "Settings: " + path +
                           " holds bytes that are no UTF-8 text; they are shown as U+FFFD and saved back as "
                           "they are");
    ParseProblems problems;
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    config = std::make_unique<wxFileConfig>(stream, SettingsText::conversion());
    // Stored values are the user's text: a "$HOME" in a path must come back as typed.
    config->SetExpandEnvVars(false);
    // The reader keeps every line it is given, so a text the writer writes back as it is loses none: the
    // full comparison is for the rest.
    int lost = bytes.empty() || SettingsText::writtenBackAsItIs(bytes)
                   ? 0
                   : gathering.inFile(firstLostLine(bytes, *config));
    if (nulLine != 0 && (lost == 0 || nulLine < lost))
        lost = nulLine;
    // A line read as a comment or with its quotes escaped, or one ended by a carriage return, is read but not
    // saved back as it is written: the file is kept as it was too.
    const int changed = carriageReturn == 0 || (firstMended != 0 && firstMended < carriageReturn)
                            ? firstMended
                            : carriageReturn;
    // A group named again is read, but the save writes its lines under the group's first line and leaves the
    // line naming it again out: the file is kept as it was too.
    const wxString again =
        gathering.again == 0
            ? wxString()
            : wxString::Format("line %d names the group %s again, as line %d does", gathering.again,
                               SettingsText::decode(gathering.group).Trim(true).Trim(false),
                               gathering.first) +
                  wxString::Format(": the save writes the lines under it after those under line %d and "
                                   "leaves line %d out",
                                   gathering.first, gathering.again);
    // The file is saved in UTF-8: every line of a wide text is written otherwise, so it is told and kept as
    // it was; one that is not in its mark's encoding is told and left as it is.
    const wxString encoding =
        marked.wideBits == 0 ? wxString()
        : marked.undecodable
            ? wxString::Format("it is not UTF-%d text, as its byte order mark says: nothing of it is read",
                               marked.wideBits)
            : wxString::Format("it is UTF-%d text, as its byte order mark says, and is saved as UTF-8",
                               marked.wideBits);
    if (lost == 0 && changed == 0 && again.empty() && problems.first.empty() && encoding.empty())
        return;
    // A wide text with nothing else to tell was read whole: it is told as converted, not as a file the
    // program could not read.
    if (!unreadable && lost == 0 && changed == 0 && again.empty() && problems.first.empty())
    {
        notWhole = true;
        converted = true;
        problem =
            wxString::Format("UTF-%d text, as its byte order mark says: it was read whole and converted, "
                             "and is saved as UTF-8",
                             marked.wideBits);
        Logger::log(0, "Settings: " + path + " is " + problem);
        return;
    }
    notWhole = !unreadable && (lost != 0 || changed != 0 || !again.empty() || !encoding.empty());
    problem = problems.first.empty() ? wxString() : lineOfProblem(problems.first, gathering);
    if (lost != 0 && lost == nulLine)
        problem = wxString::Format("line %d holds NUL bytes, as a write cut short leaves them: the settings "
                                   "from that line on are not read and are the defaults",
                                   lost) +
                  (problem.empty() ? wxString() : "; " + problem);
    else if (lost != 0)
        problem = wxString::Format("line %d and what follows it are not read", lost) +
                  (problem.empty() ? wxString() : ": " + problem);
    else if (changed != 0)
        problem = wxString::Format("line %d is not saved back as it is written: %s", changed,
                                   changed == carriageReturn ? "its carriage return goes"
                                                             : "it is saved as a comment or with its quotes "
                                                               "escaped") +
                  (problem.empty() ? wxString() : "; " + problem);
    else if (!again.empty())
        problem = again + (problem.empty() ? wxString() : "; " + problem);
    if (!again.empty() && !problem.StartsWith(again))
        problem += "; " + again;
    if (!encoding.empty())
        problem = encoding + (problem.empty() ? wxString() : "; " + problem);
    Logger::log(0, "Settings: " + path + ": " + problem);
}

SettingsRead::~SettingsRead() = default;
SettingsRead::SettingsRead(SettingsRead&&) noexcept = default;

void SettingsRead::tell(const wxString& path) const
{
    if (!problem.empty())
        tell(path, problem,
             unreadable ? leftSentence()
             : notWhole ? copiedSentence(path)
                        : wxString(" Its lines are kept as they are."),
             converted);
}

wxString SettingsRead::leftSentence()
{
    return " It is left as it is, and settings changed in this run are not saved into it.";
}

wxString SettingsRead::copiedSentence(const wxString& path)
{
    return " The file as it is now is copied to " + asideName(path) + " before the first save.";
}

void SettingsRead::tell(const wxString& path, const wxString& problem, const wxString& kept, bool converted)
{
    // Once a run for each file: a file loaded again keeps its copy and its box from the first time.
    static std::mutex lock;
    static std::set<wxString> reported;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!reported.insert(wxFileName(path).GetAbsolutePath()).second)
            return;
    }
    ErrorPresenter::get().showError(
        "Settings file", converted ? "The settings file " + path + " is " + problem + "." + kept
                                   : "The settings file " + path + " cannot be read whole (" + problem +
                                         "). QuorDesk goes on with what it could read and the "
                                         "defaults for the rest." +
                                         kept);
}

wxString SettingsRead::asideName(const wxString& path)
{
    // The box names the copy when the file is read, the save makes it later: both use one name.
    static std::mutex lock;
    static std::map<wxString, wxString> planned;
    std::lock_guard<std::mutex> guard(lock);
    wxString& name = planned[wxFileName(path).GetAbsolutePath()];
    if (!name.empty() && !wxFileName::Exists(name))
        return name;
    const wxString aside = path + ".unreadable-" + wxDateTime::Now().Format("%Y%m%d-%H%M%S");
    wxString target = aside;
    for (int n = 2; wxFileName::Exists(target); ++n)
        target = wxString::Format("%s-%d", aside, n);
    name = target;
    return target;
}

bool SettingsRead::keepAside(const wxString& path, const wxString& who)
{
    if (!wxFileName::FileExists(path))
        return true;
    const wxString target = asideName(path);
    if (!wxRenameFile(path, target, false))
    {
        Logger::log(0, who + " refused: " + path + " cannot be moved aside to " + target);
        return false;
    }
    Logger::log(0, who + " " + path + " was not read whole; kept as " + target);
    return true;
}

ConfigFile::ConfigFile(const wxString& path, const std::string& fresh) : m_path(path), m_fresh(fresh)
{
    load();
}

ConfigFile::~ConfigFile() = default;

bool ConfigFile::load()
{
    m_unreadable = false;
    m_notWhole = false;
    m_converted = false;
    m_problem.clear();
    std::string bytes;
    if (!wxFileName::FileExists(m_path))
    {
        wxString error;
        if (!AtomicFile::write(m_path, std::string(), &error))
            Logger::log(0, "ConfigFile::load() cannot create " + m_path + ": " + error);
    }
    else
    {
        wxString error;
        if (!AtomicFile::readAll(m_path, bytes, AtomicFile::MAX_SETTINGS_BYTES, &error))
        {
            m_unreadable = true;
            bytes.clear();
            m_problem = error;
            Logger::log(0, "ConfigFile::load() " + error);
        }
    }
    SettingsText::Marked marked;
    if (!m_unreadable)
        marked = SettingsText::takeAnyMark(bytes);
    m_mark = marked.mark;
    // The garbage test judges the lines as the reader is given them. A text without control characters is
    // settings text, and one the writer writes back as it is loses no line: neither needs a closer look.
    const bool plainText = !m_unreadable && !bytes.empty() && SettingsText::writtenBackAsItIs(bytes) &&
                           std::none_of(bytes.begin(), bytes.end(),
                                        [](char c) { return isControl(static_cast<unsigned char>(c)); });
    // A text that is not in the encoding its mark names is read as nothing and left as it is, as every store
    // leaves it (SettingsRead).
    bool garbage = false;
    if (!marked.undecodable && !m_unreadable && !bytes.empty() && !plainText)
    {
        std::string merged = bytes;
        int mended = 0;
        mergeRepeatedGroups(merged, SettingsText::conversion(), mended);
        // A file that is not settings text, or whose very first line the reader cannot take, holds nothing
        // of the user's that going on with it could keep: it is kept aside whole, and the program starts as
        // on its first start rather than with a few stray entries read out of the garbage.
        garbage = holdsNoSettings(merged);
        if (!garbage && !SettingsText::writtenBackAsItIs(merged))
        {
            // Judged on what the reader is given: the whole lines before a NUL byte.
            std::string visible = bytes;
            const int nulLine = cutAtNul(visible);
            mergeRepeatedGroups(visible, SettingsText::conversion(), mended);
            ParseProblems quiet;
            wxMemoryInputStream probe(visible.data(), visible.size());
            wxFileConfig read(probe, SettingsText::conversion());
            std::string kept;
            int lost = visible.empty() ? 0 : firstLostLine(visible, read, &kept);
            if (nulLine != 0 && (lost == 0 || nulLine < lost))
                lost = nulLine;
            // What a save writes is what the reader kept: when that is no settings text, the next start
            // would set aside the file the program itself saved. It is judged here instead, on the file as
            // it is.
            garbage = (lost != 0 && lost == firstFilledLine(merged)) || holdsNoSettings(kept);
        }
    }
    if (garbage)
    {
        m_mark.clear();
        marked = SettingsText::Marked();
    }
    if (garbage && !setAsideAndStartFresh(bytes))
    {
        m_unreadable = true;
        bytes.clear();
        m_problem = "it holds no settings, and it could not be moved aside";
    }
    SettingsRead read(m_path, m_unreadable ? std::string() : bytes, marked);
    m_config = std::move(read.config);
    if (!m_unreadable)
    {
        m_unreadable = read.unreadable;
        m_notWhole = read.notWhole;
        m_converted = read.converted;
        m_problem = read.problem;
    }
    if (!m_problem.empty())
        reportLoadProblem();
    return true;
}

bool ConfigFile::setAsideAndStartFresh(std::string& bytes)
{
    const wxString target = SettingsRead::asideName(m_path);
    if (!wxRenameFile(m_path, target, false))
    {
        Logger::log(0,
                    "ConfigFile::load() " + m_path + " holds no settings and cannot be moved to " + target);
        return false;
    }
    wxString error;
    if (!AtomicFile::write(m_path, m_fresh, &error))
        Logger::log(0, "ConfigFile::load() cannot write the first start's " + m_path + ": " + error);
    Logger::log(0, "ConfigFile::load() " + m_path + " holds no settings; kept as " + target);
    bytes = m_fresh;
    std::lock_guard<std::mutex> guard(s_asideLock);
    // Two files are the program's; the bound keeps a run that is never asked (a tool, a fuzzer) small.
    if (s_setAside.size() < 16)
        s_setAside.push_back({m_path, target});
    return true;
}

std::vector<ConfigFile::SetAside> ConfigFile::TakeSetAside()
{
    std::lock_guard<std::mutex> guard(s_asideLock);
    std::vector<SetAside> taken;
    taken.swap(s_setAside);
    return taken;
}

void ConfigFile::reportLoadProblem()
{
    SettingsRead::tell(m_path, m_problem,
                       m_unreadable ? SettingsRead::leftSentence()
                       : m_notWhole ? SettingsRead::copiedSentence(m_path)
                                    : wxString(" Its lines are kept as they are."),
                       m_converted);
}

bool ConfigFile::save()
{
    if (m_unreadable)
    {
        Logger::log(0, "ConfigFile::save() refused: " + m_path + " could not be read, keeping it as it is");
        return false;
    }
    wxMemoryOutputStream out;
    if (!m_config->Save(out, SettingsText::conversion()))
    {
        Logger::log(0, "ConfigFile::save() cannot serialise " + m_path);
        return false;
    }
    std::string text(out.GetLength(), '\0');
    if (!text.empty())
        out.CopyTo(&text[0], text.size());
    const std::string bytes = SettingsText::withMark(m_mark, std::move(text));
    // The lines the reader could not take are the user's too: the file as it was stays beside the new one.
    if (m_notWhole && !SettingsRead::keepAside(m_path, "ConfigFile::save()"))
        return false;
    m_notWhole = false;
    wxString error;
    if (!AtomicFile::write(m_path, bytes, &error))
    {
        Logger::log(0, "ConfigFile::save() failed: " + error);
        return false;
    }
    return true;
}

bool ConfigFile::flush()
{
    return m_config->Flush(false);
}

void ConfigFile::setPath(const wxString& path)
{
    m_config->SetPath(path);
}

const wxString& ConfigFile::getPath()
{
    return m_config->GetPath();
}

bool ConfigFile::read(const wxString& key, wxString* value)
{
    if (!m_config->Read(key, value))
        return false;
    *value = SettingsText::shown(*value);
    return true;
}

bool ConfigFile::read(const wxString& key, wxString* value, const wxString& def)
{
    const bool found = m_config->Read(key, value, def);
    *value = SettingsText::shown(*value);
    return found;
}

wxString ConfigFile::read(const wxString& key, const wxString& def)
{
    return SettingsText::shown(m_config->Read(key, def));
}

bool ConfigFile::read(const wxString& key, long* value)
{
    wxString text;
    return m_config->Read(key, &text) && parseLong(text, value);
}

bool ConfigFile::read(const wxString& key, long* value, long def)
{
    if (read(key, value))
        return true;
    *value = def;
    return false;
}

long ConfigFile::read(const wxString& key, long def)
{
    long value = def;
    read(key, &value, def);
    return value;
}

bool ConfigFile::read(const wxString& key, double* value)
{
    wxString text;
    double parsed = 0;
    if (!m_config->Read(key, &text) || !text.ToCDouble(&parsed))
        return false;
    *value = parsed;
    return true;
}

bool ConfigFile::read(const wxString& key, double* value, double def)
{
    if (read(key, value))
        return true;
    *value = def;
    return false;
}

double ConfigFile::read(const wxString& key, double def)
{
    double value = def;
    read(key, &value, def);
    return value;
}

bool ConfigFile::read(const wxString& key, bool* value)
{
    long number = 0;
    if (!read(key, &number))
        return false;
    *value = number != 0;
    return true;
}

bool ConfigFile::read(const wxString& key, bool* value, bool def)
{
    if (read(key, value))
        return true;
    *value = def;
    return false;
}

bool ConfigFile::read(const wxString& key, bool def)
{
    return read(key, def ? 1L : 0L) != 0;
}

wxString ConfigFile::getValue(const wxString& group, const wxString& key, const wxString& def)
{
    const wxString previous = m_config->GetPath();
    m_config->SetPath(group.empty() ? wxString("/") : group);
    wxString value = SettingsText::shown(m_config->Read(key, def));
    m_config->SetPath(previous.empty() ? wxString("/") : previous);
    return value;
}

bool ConfigFile::saveValue(const wxString& group, const wxString& key, const wxString& value)
{
    const wxString previous = m_config->GetPath();
    m_config->SetPath(group.empty() ? wxString("/") : group);
    bool written = write(key, value);
    flush();
    bool saved = save();
    m_config->SetPath(previous.empty() ? wxString("/") : previous);
    return written && saved;
}

bool ConfigFile::write(const wxString& key, const wxString& value)
{
    // A value handed back as it was shown keeps the bytes it was read from.
    wxString before;
    return m_config->Write(key, m_config->Read(key, &before) ? SettingsText::keptUnlessChanged(before, value)
                                                             : value);
}

bool ConfigFile::write(const wxString& key, int value)
{
    return m_config->Write(key, wxString::Format("%d", value));
}

bool ConfigFile::write(const wxString& key, double value)
{
    return m_config->Write(key, wxString::FromCDouble(value));
}

bool ConfigFile::write(const wxString& key, bool value)
{
    return m_config->Write(key, wxString(value ? "1" : "0"));
}

unsigned ConfigFile::getNumberOfEntries(bool recursive)
{
    return static_cast<unsigned>(m_config->GetNumberOfEntries(recursive));
}

bool ConfigFile::getFirstEntry(wxString& name, long& index)
{
    return m_config->GetFirstEntry(name, index);
}

bool ConfigFile::getNextEntry(wxString& name, long& index)
{
    wxString next;
    if (!m_config->GetNextEntry(next, index))
        return false;
    name = next;
    return true;
}

wxConfigBase::EntryType ConfigFile::getEntryType(const wxString& name)
{
    wxConfigBase::EntryType type = m_config->GetEntryType(name);
    return (type >= wxConfigBase::Type_Unknown && type <= wxConfigBase::Type_Float)
               ? type
               : wxConfigBase::Type_Unknown;
}

bool ConfigFile::hasEntry(const wxString& name)
{
    return m_config->HasEntry(name);
}
