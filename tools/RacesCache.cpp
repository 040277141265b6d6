#include "tools/RacesCache.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sstream.h>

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
    wxLogNull quiet;
    wxStringInputStream in(wxString::FromUTF8(bytes.data(), bytes.size()));
    m_config = std::make_unique<wxFileConfig>(in);
}

bool RacesCache::save(wxString* error)
{
    if (!m_config)
        return true;
    wxStringOutputStream out;
    m_config->Save(out);
    const wxScopedCharBuffer utf8 = out.GetString().utf8_str();
    wxString reason;
    if (AtomicFile::write(getConfigFilePath(), std::string(utf8.data(), utf8.length()), &reason))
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
