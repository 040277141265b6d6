#include "tools/RacesCache.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/ConfigFile.h"
#include "config/SettingsText.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include <algorithm>
#include <utility>

const char* const RacesCache::m_configFile = "racesCache.cfg";

RacesCache::RacesCache() = default;
RacesCache::~RacesCache() = default;

wxString RacesCache::getConfigFilePath()
{
    return DirHelper::GetPath(DH_CONFIG, true) + m_configFile;
}

void RacesCache::initConfig()
{
    const wxString path = getConfigFilePath();
    std::string bytes;
    bool unreadable = false;
    if (!wxFileName::FileExists(path))
        AtomicFile::write(path, std::string());
    else if (!AtomicFile::readAll(path, bytes, AtomicFile::MAX_SETTINGS_BYTES))
    {
        // Saving over a file that could not be read would lose the gears of every log it holds.
        unreadable = true;
        bytes.clear();
        Logger::log(LOG_ERROR, "RacesCache::initConfig() unreadable: " + path);
    }
    // The mark in front is read as every store reads it: a UTF-8 one is no part of the first line and the
    // save writes it back; a wide text is read as the mark says.
    const SettingsText::Marked marked = SettingsText::takeAnyMark(bytes);
    m_mark = marked.mark;
    // A leading "!" marks a value the settings library then refuses to change: the gear set for that race
    // would be lost without a word. The marks go; the rest of the line is read as any other. A log's group
    // is its file's name: blanks a hand edit put inside the brackets are no part of it.
    std::string unmarked;
    for (size_t start = 0; start < bytes.size();)
    {
        const size_t end = std::min(bytes.find('\n', start), bytes.size() - 1) + 1;
        std::string line = bytes.substr(start, end - start);
        start = end;
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '!')
            line.erase(first, line.find_first_not_of(" \t!", first) - first);
        const size_t close = line.find(']');
        if (first != std::string::npos && line[first] == '[' && close != std::string::npos)
        {
            const size_t last = line.find_last_not_of(" \t", close - 1);
            line.erase(last + 1, close - last - 1);
            line.erase(first + 1, line.find_first_not_of(" \t", first + 1) - first - 1);
        }
        unmarked += line;
    }
    // Read as the settings files are: a value without a name, a group named twice and bytes that are no
    // UTF-8 are read without an assertion, and a file whose save would lose lines (a NUL byte hides what
    // follows it) is told by its line and kept aside at the first save.
    SettingsRead read(path, unmarked, marked);
    m_config = std::move(read.config);
    m_notWhole = read.notWhole;
    m_unreadable = unreadable || read.unreadable;
    read.tell(path);
}

bool RacesCache::save(wxString* error)
{
    if (!m_config)
        return true;
    wxMemoryOutputStream out;
    wxString reason;
    std::string bytes;
    if (m_unreadable)
        reason = getConfigFilePath() + " could not be read, and is kept as it is";
    else if (!m_config->Save(out, SettingsText::conversion()))
        reason = "the races could not be written out";
    else
    {
        std::string text(out.GetLength(), '\0');
        if (!text.empty())
            out.CopyTo(&text[0], text.size());
        bytes = SettingsText::withMark(m_mark, std::move(text));
    }
    if (reason.empty() && m_notWhole)
    {
        if (SettingsRead::keepAside(getConfigFilePath(), "RacesCache::save()"))
            m_notWhole = false;
        else
            reason = getConfigFilePath() + " could not be kept aside as it was before the save";
    }
    if (reason.empty() && AtomicFile::write(getConfigFilePath(), bytes, &reason))
        return true;
    Logger::log(LOG_ERROR, "RacesCache::save() " + reason);
    if (error)
        *error = reason;
    return false;
}

wxString RacesCache::getFileCheckSum(const wxString& fileName)
{
    // A group name may not hold a path separator; the name alone keys the races of one log.
    return wxFileName(fileName).GetFullName();
}

void RacesCache::setGearNumber(const wxString& fileName, int race, int gear)
{
    if (!m_config)
        initConfig();
    const wxString previous = m_config->GetPath();
    m_config->SetPath("/" + getFileCheckSum(fileName));
    m_config->Write(wxString::Format("%d", race), long(gear));
    m_config->SetPath(previous.empty() ? wxString("/") : previous);
}

int RacesCache::getGearNumber(const wxString& fileName, int race)
{
    if (!m_config)
        initConfig();
    const wxString previous = m_config->GetPath();
    m_config->SetPath("/" + getFileCheckSum(fileName));
    long gear = 1;
    wxString text;
    if (m_config->Read(wxString::Format("%d", race), &text))
    {
        long value = 0;
        if (text.Trim().Trim(false).ToLong(&value))
            gear = value;
    }
    m_config->SetPath(previous.empty() ? wxString("/") : previous);
    return int(gear);
}
