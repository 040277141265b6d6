// ConfigBase over wxFileConfig on one UTF-8 text file, saved atomically.
#pragma once
#include "config/ConfigBase.h"

#include <memory>
#include <string>
#include <vector>

class wxFileConfig;

class ConfigFile : public ConfigBase
{
public:
    /// Keeps the path and loads the file (created empty when missing). `fresh` is what a first start puts
    /// into the file: it replaces a file that holds no settings at all (garbage), which is set aside.
    explicit ConfigFile(const wxString& path, const std::string& fresh = std::string());
    /// Does not save: changes since the last save() are dropped.
    ~ConfigFile() override;

    const wxString& getFileName() const { return m_path; }
    /// What kept the last load from reading the whole file; empty when it was read whole.
    const wxString& loadProblem() const { return m_problem; }

    /// A settings file that held no settings and was moved aside: where it was and where it is kept.
    struct SetAside
    {
        wxString path, keptAs;
    };
    /// The files set aside since the last call (each once), emptied by the call.
    static std::vector<SetAside> TakeSetAside();

    bool save() override;
    bool load() override;
    bool flush() override;
    void setPath(const wxString& path) override;
    const wxString& getPath() override;

    bool read(const wxString& key, wxString* value) override;
    bool read(const wxString& key, wxString* value, const wxString& def) override;
    wxString read(const wxString& key, const wxString& def) override;
    bool read(const wxString& key, long* value) override;
    bool read(const wxString& key, long* value, long def) override;
    long read(const wxString& key, long def) override;
    bool read(const wxString& key, double* value) override;
    bool read(const wxString& key, double* value, double def) override;
    double read(const wxString& key, double def) override;
    bool read(const wxString& key, bool* value) override;
    bool read(const wxString& key, bool* value, bool def) override;
    bool read(const wxString& key, bool def) override;

    wxString getValue(const wxString& group, const wxString& key, const wxString& def) override;
    bool saveValue(const wxString& group, const wxString& key, const wxString& value) override;

    bool write(const wxString& key, const wxString& value) override;
    bool write(const wxString& key, int value) override;
    bool write(const wxString& key, double value) override;
    bool write(const wxString& key, bool value) override;

    unsigned getNumberOfEntries(bool recursive) override;
    bool getFirstEntry(wxString& name, long& index) override;
    bool getNextEntry(wxString& name, long& index) override;
    wxConfigBase::EntryType getEntryType(const wxString& name) override;
    bool hasEntry(const wxString& name) override;

    using ConfigBase::read;
    using ConfigBase::write;

private:
    void reportLoadProblem();
    /// Moves the garbage file aside and takes the first start's text in its place; false when it could not
    /// be moved (the file is then left as it is and never saved over).
    bool setAsideAndStartFresh(std::string& bytes);

    wxString m_path;
    std::string m_fresh;
    wxString m_problem;
    std::unique_ptr<wxFileConfig> m_config;
    /// Set when an existing file could not be read: saving then would replace it with nothing.
    bool m_unreadable = false;
    /// Set when the file was read but some of its lines were not entries (garbage, a cut group line): the
    /// first save moves the file aside to a dated copy before writing what was read.
    bool m_notWhole = false;
};
