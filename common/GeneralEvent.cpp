/*
 * Defines the four event types and the copy constructors behind Clone(), which wxWidgets calls
 * when an event is queued for later handling. A wxVariant shares reference-counted data when
 * copied plainly, so GeneralEvent and ProgressEvent send their variants through DeepCopyVariant or
 * CloneIntHash when storing, reading and cloning. Value bags of type wxVariantHash rely on that
 * type's own copying.
 */
#include "common/GeneralEvent.h"

wxDEFINE_EVENT(wxEVT_GENERAL, GeneralEvent);
wxIMPLEMENT_DYNAMIC_CLASS(GeneralEvent, wxEvent);

wxDEFINE_EVENT(EVT_UPDATE_VIEWER, UpdateViewerEvent);
wxIMPLEMENT_DYNAMIC_CLASS(UpdateViewerEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_PROGRESS, ProgressEvent);
wxIMPLEMENT_DYNAMIC_CLASS(ProgressEvent, wxEvent);

wxDEFINE_EVENT(EVT_DOWNLOADING_STATUS, DownloadingStatusEvent);
wxIMPLEMENT_DYNAMIC_CLASS(DownloadingStatusEvent, wxEvent);

GeneralEvent::GeneralEvent(int id) : wxEvent(id, wxEVT_GENERAL) {}

// Both client pointers are copied as they stand, so a clone points at the same objects as its
// source; these must live until the last handler has used them.
GeneralEvent::GeneralEvent(const GeneralEvent& other)
    : wxEvent(other), m_int(other.m_int), m_string(CloneString(other.m_string)), m_double(other.m_double),
      m_variant(DeepCopyVariant(other.m_variant)), m_values(other.m_values), m_clientData(other.m_clientData),
      m_clientObject(other.m_clientObject)
{
}

UpdateViewerEvent::UpdateViewerEvent(int id) : wxEvent(id, EVT_UPDATE_VIEWER) {}

UpdateViewerEvent::UpdateViewerEvent(const UpdateViewerEvent& other)
    : wxEvent(other), m_values(other.m_values)
{
}

ProgressEvent::ProgressEvent(int id) : wxEvent(id, wxEVT_PROGRESS) {}

ProgressEvent::ProgressEvent(const ProgressEvent& other)
    : wxEvent(other), m_values(CloneIntHash(other.m_values))
{
}

void ProgressEvent::SetValue(int key, const wxVariant& value)
{
    m_values[key] = DeepCopyVariant(value);
}

wxVariant ProgressEvent::GetValue(int key, const wxVariant& defaultValue) const
{
    const auto it = m_values.find(key);
    return DeepCopyVariant(it == m_values.end() ? defaultValue : it->second);
}

DownloadingStatusEvent::DownloadingStatusEvent(int id) : wxEvent(id, EVT_DOWNLOADING_STATUS) {}

DownloadingStatusEvent::DownloadingStatusEvent(const DownloadingStatusEvent& other)
    : wxEvent(other), m_values(other.m_values)
{
}
