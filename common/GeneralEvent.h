// The result and progress events: GeneralEvent (the universal result), UpdateViewerEvent (a viewer's
// deferred refresh), ProgressEvent (long jobs) and DownloadingStatusEvent (one content download).
#pragma once

#include "common/EventSupport.h"
#include "common/wxVariantHash.h"

#include <wx/event.h>
#include <wx/variant.h>

// An id, an int, an outcome name ("RESULT_OK", "RESULT_ERROR", "RESULT_TIMEOUT" or the sender's own),
// a real, one variant, a bag of named values and two pointers the event never owns.
class GeneralEvent : public wxEvent
{
public:
    explicit GeneralEvent(int id = 0);
    GeneralEvent(const GeneralEvent& other);

    wxEvent* Clone() const override { return new GeneralEvent(*this); }

    int GetInt() const { return m_int; }
    void SetInt(int value) { m_int = value; }
    wxString GetString() const { return m_string; }
    void SetString(const wxString& value) { m_string = CloneString(value); }
    double GetDouble() const { return m_double; }
    void SetDouble(double value) { m_double = value; }
    wxVariant GetVariant() const { return DeepCopyVariant(m_variant); }
    void SetVariant(const wxVariant& value) { m_variant = DeepCopyVariant(value); }
    wxVariantHash GetValues() const { return m_values; }
    void SetValues(const wxVariantHash& values) { m_values = values; }
    // Not owned: the sender and the receiver agree on its lifetime.
    void* GetClientData() const { return m_clientData; }
    void SetClientData(void* data) { m_clientData = data; }
    // Not owned; test it with IsKindOf before use.
    wxObject* GetClientObject() const { return m_clientObject; }
    void SetClientObject(wxObject* object) { m_clientObject = object; }

private:
    GeneralEvent& operator=(const GeneralEvent&) = delete;

    int m_int = 0;
    wxString m_string;
    double m_double = 0.0;
    wxVariant m_variant;
    wxVariantHash m_values;
    void* m_clientData = nullptr;
    wxObject* m_clientObject = nullptr;

    wxDECLARE_DYNAMIC_CLASS(GeneralEvent);
};

// Posted by a viewer to itself so that its repaint runs in the event loop, with the values to show.
class UpdateViewerEvent : public wxEvent
{
public:
    explicit UpdateViewerEvent(int id = 0);
    UpdateViewerEvent(const UpdateViewerEvent& other);

    wxEvent* Clone() const override { return new UpdateViewerEvent(*this); }

    wxVariantHash GetValues() const { return m_values; }
    void SetValues(const wxVariantHash& values) { m_values = values; }

private:
    UpdateViewerEvent& operator=(const UpdateViewerEvent&) = delete;

    wxVariantHash m_values;

    wxDECLARE_DYNAMIC_CLASS(UpdateViewerEvent);
};

// Progress of a long job, keyed by int: 0 total (long), 1 finished (bool), 2 done so far (long),
// 3 text result (string), 4 numeric result (long).
class ProgressEvent : public wxEvent
{
public:
    enum Key
    {
        KEY_TOTAL = 0,
        KEY_FINISHED = 1,
        KEY_DONE = 2,
        KEY_RESULT_TEXT = 3,
        KEY_RESULT_CODE = 4,
        /// What stopped the transfer before anything was sent (a setting of the user's, named)
        KEY_STOPPED_BY = 5
    };

    explicit ProgressEvent(int id = -1);
    ProgressEvent(const ProgressEvent& other);

    wxEvent* Clone() const override { return new ProgressEvent(*this); }

    // Stores a copy under `key`, replacing what was there.
    void SetValue(int key, const wxVariant& value);
    // A copy of the value under `key`, or of `defaultValue`; never inserts the key.
    wxVariant GetValue(int key, const wxVariant& defaultValue) const;
    size_t GetValueCount() const { return m_values.size(); }

private:
    ProgressEvent& operator=(const ProgressEvent&) = delete;

    wxVariantIntHash m_values;

    wxDECLARE_DYNAMIC_CLASS(ProgressEvent);
};

// The request bag of one download together with its result ("id", "resultType", "resultCode",
// "tryCount", the request's own keys and "image").
class DownloadingStatusEvent : public wxEvent
{
public:
    explicit DownloadingStatusEvent(int id = 0);
    DownloadingStatusEvent(const DownloadingStatusEvent& other);

    wxEvent* Clone() const override { return new DownloadingStatusEvent(*this); }

    wxVariantHash GetValues() const { return m_values; }
    void SetValues(const wxVariantHash& values) { m_values = values; }

private:
    DownloadingStatusEvent& operator=(const DownloadingStatusEvent&) = delete;

    wxVariantHash m_values;

    wxDECLARE_DYNAMIC_CLASS(DownloadingStatusEvent);
};

wxDECLARE_EVENT(wxEVT_GENERAL, GeneralEvent);
wxDECLARE_EVENT(EVT_UPDATE_VIEWER, UpdateViewerEvent);
wxDECLARE_EVENT(wxEVT_PROGRESS, ProgressEvent);
wxDECLARE_EVENT(EVT_DOWNLOADING_STATUS, DownloadingStatusEvent);
