// The start's tidy-up of writes a killed process left unfinished, over a journal of notes the input makes:
// it reads every note, and deletes the temp files the notes of ended processes name. It must never crash,
// never delete a file that is not a temp file of such a note, and (run within its folder) nothing outside.
//
// Input: one note a line, "<note name>\t<content>"; "@" in a content stands for the folder the temp files
// lie in. For each note the folder holds a temp file named as its note would name it ("a.tmp-<name>"),
// a user's file beside it, and the same temp file in a folder outside the one allowed; "l.tmp-<name>" is a
// link to the user's file.
#include "common/AtomicFile.h"
#include "fuzz/FuzzFiles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
std::string g_root;

/// Writes the file by its name's bytes: a note's name is any bytes, no text.
void put(const std::string& path, const std::string& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        abort();
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

/// A note name that the folder can hold as a file name.
bool usableName(const std::string& name)
{
    return !name.empty() && name.size() < 200 && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_root = std::string(fuzzfiles::folder("unfinished-writes").utf8_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string journal = g_root + "/journal";
    const std::string allowed = g_root + "/work";
    const std::string outside = g_root + "/other";
    fuzzfiles::removeTree(journal);
    fuzzfiles::removeTree(allowed);
    fuzzfiles::removeTree(outside);
    for (const std::string& folder : {journal, allowed, outside})
        if (mkdir(folder.c_str(), 0700) != 0)
            abort();

    const std::string input(reinterpret_cast<const char*>(data), size);
    std::set<std::string> names;
    size_t at = 0;
    while (at <= input.size() && names.size() < 32)
    {
        size_t end = input.find('\n', at);
        if (end == std::string::npos)
            end = input.size();
        const std::string line = input.substr(at, end - at);
        at = end + 1;
        const size_t tab = line.find('\t');
        const std::string name = line.substr(0, tab);
        if (!usableName(name) || !names.insert(name).second)
            continue;
        std::string content = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        for (size_t mark = content.find('@'); mark != std::string::npos; mark = content.find('@', mark))
        {
            content.replace(mark, 1, allowed);
            mark += allowed.size();
        }
        put(journal + "/" + name, content);
        put(allowed + "/a.tmp-" + name, "temp");
        put(allowed + "/user-" + name, "user");
        put(outside + "/a.tmp-" + name, "outside");
        if (symlink((allowed + "/user-" + name).c_str(), (allowed + "/l.tmp-" + name).c_str()) != 0)
            abort();
    }

    AtomicFile::keepJournalIn(wxString(journal.c_str(), wxConvFile));
    AtomicFile::removeUnfinishedWritesWithin(wxString(allowed.c_str(), wxConvFile));
    AtomicFile::keepJournalIn(wxString());

    for (const std::string& name : names)
    {
        // What is no temp file of a note, a link, and whatever lies outside the allowed folder stay.
        if (!exists(allowed + "/user-" + name) || !exists(allowed + "/l.tmp-" + name) ||
            !exists(outside + "/a.tmp-" + name))
            abort();
        // A temp file goes only with a note of the form "<pid>-<n>", and that note goes with it.
        const bool noteForm = name.find_first_not_of("0123456789-") == std::string::npos &&
                              std::count(name.begin(), name.end(), '-') == 1 && name.front() != '-' &&
                              name.back() != '-' && name.find('-') <= 9;
        const bool noteGone = !exists(journal + "/" + name);
        if (noteGone && !noteForm)
            abort();
        if (!exists(allowed + "/a.tmp-" + name) && !noteGone)
            abort();
    }
    return 0;
}
