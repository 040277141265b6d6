#include "tools/RacesCache.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuietWxLog.h"
#include "config/SettingsText.h"

#include <wx/arrstr.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <map>
#include <utility>
#include <vector>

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
    if (!wxFileName::FileExists(path))
        AtomicFile::write(path, std::string());
    else if (!AtomicFile::readAll(path, bytes, AtomicFile::MAX_SETTINGS_BYTES))
        Logger::log(LOG_ERROR, "RacesCache::initConfig() unreadable: " + path);
    // The settings library asserts (a message box in the program) on a value without a name and on a group
    // named twice, both of which a damaged or hand-edited cache may hold: such a value is dropped, and the
    // lines of a group named again join those of its first appearance.
    std::vector<std::pair<wxString, wxString>> groups(1); // (name, lines); the first holds what precedes any
    std::map<wxString, size_t> known;
    size_t current = 0;
    // Bytes that are no UTF-8 keep their bytes, as in the settings files: the entries around them are read
    // as they are and saved back byte for byte.
    wxString whole = SettingsText::decode(bytes);
    // The library ends a line at a carriage return too.
    whole.Replace("\r\n", "\n");
    whole.Replace("\r", "\n");
    for (const wxString& line : wxSplit(whole, '\n', '\0'))
    {
        const wxString trimmed = wxString(line).Trim().Trim(false);
        if (trimmed.StartsWith("["))
        {
            // The group's path as the library takes it: "." stays, ".." goes up one level.
            std::vector<wxString> parts;
            for (const wxString& part : wxSplit(trimmed.AfterFirst('[').BeforeFirst(']'), '/', '\0'))
            {
                wxString plain = part;
                plain.Replace("\\", wxString());
                plain.Trim().Trim(false);
                if (plain.empty() || plain == ".")
                    continue;
                if (plain == "..")
                {
                    if (!parts.empty())
                        parts.pop_back();
                    continue;
                }
                parts.push_back(plain);
            }
            wxString name;
            for (const wxString& part : parts)
                name << (name.empty() ? "" : "/") << part;
            if (name.empty())
            {
                current = 0;
                continue;
            }
            // The library's group names ignore case.
            const auto found = known.emplace(name.Lower(), groups.size());
            if (found.second)
                groups.emplace_back(name, wxString());
            current = found.first->second;
            continue;
        }
        // A leading "!" marks a value the library then refuses to change: the gear set for that race would
        // be lost without a word. The mark is dropped; what is left must still be a value with a name (a
        // group's line there would name a group again, which the library asserts on).
        if (trimmed.StartsWith("!"))
        {
            const wxString value = trimmed.Mid(1).Trim(false);
            if (!value.empty() && !value.StartsWith("=") && !value.StartsWith("[") && !value.StartsWith("!"))
                groups[current].second << value << '\n';
        }
        else if (!trimmed.StartsWith("="))
            groups[current].second << line << '\n';
    }
    wxString text = groups[0].second;
    for (size_t i = 1; i < groups.size(); ++i)
        text << "[" << groups[i].first << "]\n" << groups[i].second;
    QuietWxLog quiet;
    const std::string merged = SettingsText::encode(text);
    wxMemoryInputStream in(merged.data(), merged.size());
    m_config = std::make_unique<wxFileConfig>(in, SettingsText::conversion());
}

bool RacesCache::save(wxString* error)
{
    if (!m_config)
        return true;
    wxMemoryOutputStream out;
    wxString reason;
    std::string bytes;
    if (!m_config->Save(out, SettingsText::conversion()))
        reason = "the races could not be written out";
    else
    {
        bytes.resize(out.GetLength());
        if (!bytes.empty())
            out.CopyTo(&bytes[0], bytes.size());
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
