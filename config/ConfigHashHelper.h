// Saves and restores a window's option bag under "/autosaveddata/<name>" of a settings file.
#pragma once
#include "common/wxVariantHash.h"
#include "config/ConfigBase.h"

class ConfigHashHelper
{
public:
    /// Writes every value's text form and saves the file; false when the save failed.
    static bool SaveValues(const wxString& name, wxVariantHash& values, ConfigBase* config);
    static bool SaveValues(wxObject* object, wxVariantHash& values, ConfigBase* config);
    /// Reads back the keys already in `values`, their current values serving as defaults and types.
    static void GetValues(const wxString& name, wxVariantHash& values, ConfigBase* config);
    static void GetValues(wxObject* object, wxVariantHash& values, ConfigBase* config);

    /// The run-time class name of the object; empty when it has none.
    static wxString ClassNameOf(wxObject* object);
};
