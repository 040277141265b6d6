// Settings file: parsed once from memory, every save a complete atomic rewrite.
#include "config/ConfigFile.h"
#include "common/AtomicFile.h"
#include "common/Logger.h"
#include "config/ErrorPresenter.h"
#include "config/SettingsText.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/thread.h>

#include <climits>
#include <mutex>
#include <set>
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

/// The number of the first line of the file that a save of what was read would leave out, 0 when none.
/// The reader keeps a line it cannot take as it is, but stops at some errors (a group line cut short) and
/// drops the rest of the file.
int firstLostLine(const std::string& bytes, wxFileConfig& config)
{
    wxMemoryOutputStream out;
    if (!config.Save(out, wxConvUTF8))
        return 1;
    std::string saved(out.GetLength(), '\0');
    if (!saved.empty())
        out.CopyTo(&saved[0], saved.size());
    // Lines with their numbers; blank ones are nothing to lose.
    auto lines = [](const wxString& text) {
        std::vector<std::pair<int, wxString>> all;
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
    const wxString read = SettingsText::isUtf8(bytes) ? wxString::FromUTF8(bytes.data(), bytes.size())
                                                      : wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    std::multiset<wxString> kept;
    for (const auto& line : lines(wxString::FromUTF8(saved.data(), saved.size())))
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

/// The reader names no file ("file '', line 4: ..."): the line's own part is what the user needs.
wxString lineOfProblem(const wxString& message)
{
    const int at = message.Find("line ");
    if (at != wxNOT_FOUND)
        return message.Mid(at);
    wxString rest;
    return message.StartsWith("file '': ", &rest) ? rest.Trim() : message;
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
    m_notWhole = false;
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
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    {
        ParseProblems problems;
        if (SettingsText::isUtf8(bytes))
            m_config = std::make_unique<wxFileConfig>(stream, wxConvUTF8);
        else
        {
            // Not UTF-8 (edited by hand or written in an 8-bit code page): decoded as UTF-8 it would read as
            // empty, or lose the line, and the next save would write that loss over the file. Every byte is
            // a character in ISO-8859-1, so all entries are kept; the file is saved back in UTF-8.
            Logger::log(0, "ConfigFile::load() " + m_path + " is not UTF-8 text; read as ISO-8859-1");
            m_config = std::make_unique<wxFileConfig>(stream, wxConvISO8859_1);
        }
        const int lost = m_unreadable || bytes.empty() ? 0 : firstLostLine(bytes, *m_config);
        if (!m_unreadable && (lost != 0 || !problems.first.empty()))
        {
            m_notWhole = lost != 0;
            m_problem = problems.first.empty() ? wxString() : lineOfProblem(problems.first);
            if (m_notWhole)
                m_problem = wxString::Format("line %d and what follows it are not read", lost) +
                            (m_problem.empty() ? wxString() : ": " + m_problem);
            Logger::log(0, "ConfigFile::load() " + m_path + ": " + m_problem);
        }
    }
    // Stored values are the user's text: a "$HOME" in a path must come back as typed.
    m_config->SetExpandEnvVars(false);
    if (!m_problem.empty())
        reportLoadProblem();
    return true;
}

void ConfigFile::reportLoadProblem()
{
    // Once a run for each file: a file loaded again keeps its copy and its box from the first time.
    static std::mutex lock;
    static std::set<wxString> reported;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!reported.insert(wxFileName(m_path).GetAbsolutePath()).second)
            return;
    }
    const wxString kept =
        m_unreadable
            ? wxString(" It is left as it is, and settings changed in this run are not saved into it.")
        : m_notWhole ? wxString(" The file as it is now is copied aside before the first save.")
                     : wxString(" Its lines are kept as they are.");
    ErrorPresenter::get().showError(
        "Settings file", "The settings file " + m_path + " cannot be read whole (" + m_problem +
                             "). QuorDesk goes on with what it could read and the defaults for the "
                             "rest." +
                             kept);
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
    if (m_notWhole && wxFileName::FileExists(m_path))
    {
        // The lines the reader could not take are the user's too: the file as it was stays beside the new
        // one under a dated name.
        const wxString aside = m_path + ".unreadable-" + wxDateTime::Now().Format("%Y%m%d-%H%M%S");
        wxString target = aside;
        for (int n = 2; wxFileName::Exists(target); ++n)
            target = wxString::Format("%s-%d", aside, n);
        if (!wxRenameFile(m_path, target, false))
        {
            Logger::log(0, "ConfigFile::save() refused: " + m_path + " cannot be moved aside to " + target);
            return false;
        }
        Logger::log(0, "ConfigFile::save() " + m_path + " was not read whole; kept as " + target);
    }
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
