// Settings file: parsed once from memory, every save a complete atomic rewrite.
#include "config/ConfigFile.h"
#include "common/AtomicFile.h"
#include "common/Logger.h"
#include "config/SettingsText.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include <climits>

namespace {
bool parseLong(const wxString& text, long* value)
{
    long parsed = 0;
    if (!text.ToLong(&parsed))
        return false;
    *value = parsed;
    return true;
}
} // namespace

ConfigFile::ConfigFile(const wxString& path) : m_path(path)
{
    load();
}

ConfigFile::~ConfigFile() = default;

bool ConfigFile::load()
{
    m_unreadable = false;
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
            Logger::log(0, "ConfigFile::load() " + error);
        }
    }
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    if (SettingsText::isUtf8(bytes))
        m_config = std::make_unique<wxFileConfig>(stream, wxConvUTF8);
    else
    {
        // Not UTF-8 (edited by hand or written in an 8-bit code page): decoded as UTF-8 it would read as
        // empty, or lose the line, and the next save would write that loss over the file. Every byte is a
        // character in ISO-8859-1, so all entries are kept; the file is saved back in UTF-8.
        Logger::log(0, "ConfigFile::load() " + m_path + " is not UTF-8 text; read as ISO-8859-1");
        m_config = std::make_unique<wxFileConfig>(stream, wxConvISO8859_1);
    }
    // Stored values are the user's text: a "$HOME" in a path must come back as typed.
    m_config->SetExpandEnvVars(false);
    return true;
}

bool ConfigFile::save()
{
    if (m_unreadable)
    {
        Logger::log(0, "ConfigFile::save() refused: " + m_path + " could not be read, keeping it as it is");
        return false;
    }
    wxMemoryOutputStream out;
    if (!m_config->Save(out, wxConvUTF8))
    {
        Logger::log(0, "ConfigFile::save() cannot serialise " + m_path);
        return false;
    }
    std::string bytes(out.GetLength(), '\0');
    if (!bytes.empty())
        out.CopyTo(&bytes[0], bytes.size());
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
    return m_config->Read(key, value);
}

bool ConfigFile::read(const wxString& key, wxString* value, const wxString& def)
{
    return m_config->Read(key, value, def);
}

wxString ConfigFile::read(const wxString& key, const wxString& def)
{
    return m_config->Read(key, def);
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
    wxString value = m_config->Read(key, def);
    m_config->SetPath(previous.empty() ? wxString("/") : previous);
    return value;
}

bool ConfigFile::saveValue(const wxString& group, const wxString& key, const wxString& value)
{
    const wxString previous = m_config->GetPath();
    m_config->SetPath(group.empty() ? wxString("/") : group);
    bool written = m_config->Write(key, value);
    flush();
    bool saved = save();
    m_config->SetPath(previous.empty() ? wxString("/") : previous);
    return written && saved;
}

bool ConfigFile::write(const wxString& key, const wxString& value)
{
    return m_config->Write(key, value);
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
