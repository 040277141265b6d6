#include "firmware/config/ConfigFilterFile.h"

#include "common/QuietWxLog.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <string>

bool ConfigFilterFile::read(const wxString& path, StringSet& keys, ConfigReadErrors& errors,
                            std::vector<Line>* lines)
{
    std::string raw;
    bool readable = false;
    bool tooLarge = false;
    {
        QuietWxLog quiet;
        wxFFile file;
        if (!path.empty() && wxFileName::FileExists(path) && file.Open(path, "rb"))
        {
            const wxFileOffset length = file.Length();
            if (length > wxFileOffset(MaxFileSize))
                tooLarge = true;
            else if (length >= 0)
            {
                raw.resize(size_t(length));
                readable = raw.empty() || file.Read(&raw[0], raw.size()) == raw.size();
            }
        }
    }
    if (tooLarge)
    {
        errors.add(ConfigReadError::UNREADABLE_FILE, path, 0,
                   wxString::Format("larger than %zu bytes", MaxFileSize));
        return false;
    }
    if (!readable)
    {
        errors.add(ConfigReadError::UNREADABLE_FILE, path, 0, "cannot be read");
        return false;
    }
    parse(raw.data(), raw.size(), keys, lines);
    return true;
}

void ConfigFilterFile::parse(const char* bytes, size_t size, StringSet& keys, std::vector<Line>* lines)
{
    // Lines end at "\n"; a "\r" before it belongs to no key, as in the text files the program writes.
    size_t start = 0;
    int number = 0;
    while (start < size)
    {
        ++number;
        size_t end = start;
        while (end < size && bytes[end] != '\n')
            ++end;
        size_t stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        size_t first = start;
        while (first < stop && (bytes[first] == ' ' || bytes[first] == '\t'))
            ++first;
        // A blank line names nothing; a comment is the user's note, as in a configuration file.
        if (first < stop)
        {
            Line line;
            line.number = number;
            line.comment = bytes[first] == '#';
            if (!line.comment)
            {
                size_t keyEnd = start;
                while (keyEnd < stop && bytes[keyEnd] != '=')
                    ++keyEnd;
                line.key = wxString(bytes + start, wxConvISO8859_1, keyEnd - start);
                keys.insert(line.key);
            }
            if (lines)
            {
                line.text = wxString(bytes + start, wxConvISO8859_1, stop - start);
                lines->push_back(line);
            }
        }
        if (end >= size)
            break;
        start = end + 1;
    }
}
