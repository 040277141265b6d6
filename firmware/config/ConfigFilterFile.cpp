#include "firmware/config/ConfigFilterFile.h"

#include "common/QuietWxLog.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <string>

bool ConfigFilterFile::read(const wxString& path, StringSet& keys, ConfigReadErrors& errors)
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
    parse(raw.data(), raw.size(), keys);
    return true;
}

void ConfigFilterFile::parse(const char* bytes, size_t size, StringSet& keys)
{
    // Lines end at "\n"; a "\r" before it belongs to no key, as in the text files the program writes.
    size_t start = 0;
    while (start < size)
    {
        size_t end = start;
        while (end < size && bytes[end] != '\n')
            ++end;
        size_t stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        size_t keyEnd = start;
        while (keyEnd < stop && bytes[keyEnd] != '=')
            ++keyEnd;
        keys.insert(wxString(bytes + start, wxConvISO8859_1, keyEnd - start));
        if (end >= size)
            break;
        start = end + 1;
    }
}
