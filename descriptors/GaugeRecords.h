// The records that travel between the dashboard's stores and widgets besides the gauge record itself:
// an owning array of gauge records and the read view of one stored gauge group.
#pragma once

#include "widgets/GaugeProperties.h"

#include <wx/dynarray.h>

WX_DECLARE_OBJARRAY(GaugeProperties, GaugePropertiesArray);

/// When a group is shown at start-up.
enum ShowOnStartupFlags
{
    SHOW_ON_STARTUP_NONE = 0,
    SHOW_ON_STARTUP_ONLINE = 1,
    SHOW_ON_STARTUP_ALWAYS = 2,
    SHOW_ON_STARTUP_OFFLINE_CFG = 3
};

/// One stored gauge-group row; the getters supply defaults for absent columns and never add keys.
class GaugeGroupDesc
{
public:
    GaugeGroupDesc() = default;
    GaugeGroupDesc(long id, const wxString& name);
    virtual ~GaugeGroupDesc() = default;

    wxVariant GetProperty(const wxString& key, const wxVariant& fallback) const;

    long GetId() const;
    wxString GetName() const;
    wxString GetShortName() const;
    wxString GetHotKey() const;
    wxString GetTheme() const;
    long GetFocusedGauge() const;
    bool IsSticked() const;
    bool IsFloated() const;
    /// The first set flag of "show_on_startup", "show_on_startup_online", "show_on_startup_offline_cfg".
    ShowOnStartupFlags GetStartupInfo() const;

    wxVariantHash m_properties;

private:
    long GetLong(const wxString& key, long fallback) const;
    bool GetBool(const wxString& key) const;
    wxString GetText(const wxString& key) const;
};
