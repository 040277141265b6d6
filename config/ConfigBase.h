// The interface of a hierarchical key-value settings store: every settings manager, editor and helper
// reads and writes a settings file through a ConfigBase*.
#pragma once
#include <wx/confbase.h>
#include <wx/string.h>

class ConfigBase
{
public:
    virtual ~ConfigBase() = default;

    /// Writes the whole content to the file; false (and the old file kept) when that failed.
    virtual bool save() = 0;
    virtual bool load() = 0;
    virtual bool flush() = 0;
    virtual void setPath(const wxString& path) = 0;
    virtual const wxString& getPath() = 0;

    virtual bool read(const wxString& key, wxString* value) = 0;
    virtual bool read(const wxString& key, wxString* value, const wxString& def) = 0;
    virtual wxString read(const wxString& key, const wxString& def) = 0;
    virtual bool read(const wxString& key, long* value) = 0;
    virtual bool read(const wxString& key, long* value, long def) = 0;
    virtual long read(const wxString& key, long def) = 0;
    virtual bool read(const wxString& key, double* value) = 0;
    virtual bool read(const wxString& key, double* value, double def) = 0;
    virtual double read(const wxString& key, double def) = 0;
    virtual bool read(const wxString& key, bool* value) = 0;
    virtual bool read(const wxString& key, bool* value, bool def) = 0;
    virtual bool read(const wxString& key, bool def) = 0;

    /// Text of `key` in `group` (or `def`); the current group is left unchanged.
    virtual wxString getValue(const wxString& group, const wxString& key, const wxString& def) = 0;
    /// Writes one entry and saves the file; the current group is left unchanged. False when either failed.
    virtual bool saveValue(const wxString& group, const wxString& key, const wxString& value) = 0;

    virtual bool write(const wxString& key, const wxString& value) = 0;
    virtual bool write(const wxString& key, int value) = 0;
    virtual bool write(const wxString& key, double value) = 0;
    virtual bool write(const wxString& key, bool value) = 0;

    virtual unsigned getNumberOfEntries(bool recursive) = 0;
    virtual bool getFirstEntry(wxString& name, long& index) = 0;
    virtual bool getNextEntry(wxString& name, long& index) = 0;
    virtual wxConfigBase::EntryType getEntryType(const wxString& name) = 0;
    virtual bool hasEntry(const wxString& name) = 0;

    // A string literal would otherwise pick the bool overloads.
    bool write(const wxString& key, const char* value) { return write(key, wxString(value)); }
    bool write(const wxString& key, const wchar_t* value) { return write(key, wxString(value)); }
    wxString read(const wxString& key, const char* def) { return read(key, wxString(def)); }
};
