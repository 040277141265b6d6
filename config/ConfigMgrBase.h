// Base of the typed settings managers: each moves one settings object to and from fixed keys of a
// settings file, and helpers for the conversions they share.
#pragma once
#include "config/ConfigBase.h"

#include <wx/object.h>

class ConfigMgrBase
{
public:
    explicit ConfigMgrBase(ConfigBase* config) : m_config(config) {}
    virtual ~ConfigMgrBase() = default;

    /// Fills `object` from the settings.
    virtual void load(wxObject* object) = 0;
    /// Writes `object` into the settings and saves the file; false when the object is not the
    /// manager's or the file could not be saved.
    virtual bool save(wxObject* object) = 0;

    /// The leading decimal integer of a stored text (blanks and a sign allowed, "25ms" gives 25); a text
    /// without digits gives `def`, so a damaged entry does not turn a timeout or flag into 0.
    static int toInt(const wxString& text, int def);
    static wxString fromInt(long value) { return wxString::Format("%ld", value); }
    static wxString fromBool(bool value) { return value ? "1" : "0"; }

protected:
    /// flush() and save() of the file, logged when the save failed.
    bool persist();

    ConfigBase* m_config;
};
