// Feeds arbitrary command lines to the program's reader of its options: the input's NUL bytes cut it into
// the arguments after the program's name (as the shell hands them over, in UTF-8 or, by the first byte, as
// 8-bit text a foreign locale gave).
//
// What must hold: only the known options are stored, each with the argument that follows it; "-triggerlog"
// without a file stores nothing; the file the options name is the one given after the option. The same
// bytes also go through the reading of the command line before the parser (the toolkit's conversion,
// which leaves out what it cannot decode, then the bytes it left out): every argument is a text, or empty
// with its bytes named in printable ASCII that gives back exactly those bytes.
#include "app/AppRules.h"
#include "common/TextChars.h"
#include "fuzz/FuzzFiles.h"

#include <wx/arrstr.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
void check(bool holds)
{
    if (!holds)
        abort();
}

/// The bytes an escaped argument stands for: "\\\\" a backslash, "\\xNN" a byte, anything else itself.
std::string unescaped(const wxString& text)
{
    const std::string s = text.ToStdString();
    std::string bytes;
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] != '\\')
        {
            bytes += s[i];
            continue;
        }
        check(i + 1 < s.size());
        if (s[i + 1] == '\\')
        {
            bytes += '\\';
            ++i;
            continue;
        }
        check(s[i + 1] == 'x' && i + 3 < s.size());
        bytes += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
        i += 3;
    }
    return bytes;
}

wxString valueOf(const StringHash& options, const wxString& key)
{
    const auto found = options.find(key);
    check(found != options.end());
    return found->second;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool utf8 = (data[0] & 1) == 0;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    wxArrayString args;
    args.Add("quordesk");
    for (size_t at = 0; at <= input.size() && args.size() < 16;)
    {
        size_t end = input.find('\0', at);
        if (end == std::string::npos)
            end = input.size();
        const std::string arg = input.substr(at, end - at);
        args.Add(utf8 ? TextChars::fromUtf8(arg.data(), arg.size())
                      : wxString::From8BitData(arg.data(), arg.size()));
        at = end + 1;
    }

    std::vector<std::string> raw;
    wxArrayString converted;
    for (size_t at = 0; at <= input.size() && raw.size() < 16;)
    {
        size_t end = input.find('\0', at);
        if (end == std::string::npos)
            end = input.size();
        raw.push_back(input.substr(at, end - at));
        // As the toolkit hands the arguments over: the locale's decoding, leaving out what it cannot decode.
        if (wxConvLocal.cMB2WC(raw.back().c_str()))
            converted.Add(wxString(raw.back().c_str(), wxConvLocal));
        at = end + 1;
    }
    const AppRules::Arguments read = AppRules::ArgumentsOf(raw, converted);
    check(read.args.size() == raw.size() && read.unreadable.size() == raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
    {
        if (read.unreadable[i].empty())
        {
            check(raw[i].empty() || !read.args[i].empty());
            continue;
        }
        check(read.args[i].empty() && read.unreadable[i].IsAscii());
        check(unescaped(read.unreadable[i]) == raw[i]);
    }
    (void)AppRules::UnreadableOptionFile(read);

    const StringHash options = AppRules::ParseCommandLine(args);
    const wxString option = args.size() > 1 ? args[1] : wxString();
    const wxString value = args.size() > 2 ? args[2] : wxString();
    for (const auto& entry : options)
        check(entry.first == "-convert" || entry.first == "-play" || entry.first == "triggerlog_file" ||
              entry.first == "start_offline");
    if (option == "-convert" || option == "-play")
    {
        check(options.size() == 1 && valueOf(options, option) == value);
        check(AppRules::OptionFile(options) == value);
    }
    else if (option == "-triggerlog" && args.size() > 2)
    {
        check(options.size() == 2 && valueOf(options, "triggerlog_file") == value &&
              valueOf(options, "start_offline").empty());
        check(AppRules::OptionFile(options) == value);
    }
    else
    {
        check(options.empty() && AppRules::OptionFile(options).empty());
    }
    return 0;
}
