// Events of longer device operations: SD-card logging, search and download, firmware upload and
// verification, and the codes of the device controller's connection sequence.
#pragma once

#include "common/Descriptors.h"
#include "common/EventSupport.h"
#include "common/wxVariantHash.h"

#include <wx/event.h>
#include <wx/variant.h>

// SD-card logging, search, summary and download; posted with id 0, the state in the type field.
class SDCardEvent : public wxEvent
{
public:
    enum Type
    {
        TIMEOUT = 0,
        SEARCHING_PROGRESS,
        SEARCHING_FINISHED,
        DOWNLOADING_START,
        DOWNLOADING_PROGRESS,
        DOWNLOADING_FINISHED,
        SUMMARY_START,
        SUMMARY_PROGRESS,
        SUMMARY_FINISHED,
        INTERRUPTED,
        COMM_FAILED,
        STARTLOG_FAILED,
        STARTLOG_WAITING,
        LOGGING_STARTED,
        LOGGING_ALREADYRUNNING,
        STOPLOG_FAILED,
        LOGGING_STOPPED,
        ERASE_WAITING,
        ERASE_NOTEMPTY,
        ERASE_SUCCESS,
        ERASE_FAILED,
        MSx_FAILED,
        FIRMWARE_VERSION,
        STATUS_RUNNING,
        STATUS_NOTRUNNING,
        FAIL_CHK_CARD
    };

    explicit SDCardEvent(int id = 0);
    SDCardEvent(const SDCardEvent& other);

    wxEvent* Clone() const override { return new SDCardEvent(*this); }

    // The name of the type, "NOT SET" for a type outside the table.
    wxString toString() const;
    static wxString typeAsString(unsigned int type);

    MMCFilesDescA GetFiles() const { return m_files; }
    void SetFiles(const MMCFilesDescA& files) { m_files = files; }
    int GetInt() const { return m_int; }
    void SetInt(int value) { m_int = value; }
    wxString GetString() const { return m_string; }
    void SetString(const wxString& text) { m_string = CloneString(text); }
    unsigned int GetType() const { return m_type; }
    void SetType(unsigned int type) { m_type = type; }
    wxVariant GetVariant() const { return DeepCopyVariant(m_variant); }
    void SetVariant(const wxVariant& value) { m_variant = DeepCopyVariant(value); }
    unsigned int GetDataType() const { return m_dataType; }
    void SetDataType(unsigned int type) { m_dataType = type; }
    // The downloaded bytes of a finished download (DOWNLOADING_FINISHED), shared by every clone and
    // freed with the last of them, so a dropped event leaks nothing and no receiver frees them.
    const SharedBytes& GetData() const { return m_data; }
    void SetData(const SharedBytes& data) { m_data = data; }
    // The table of a finished summary (SUMMARY_FINISHED), shared the same way; its maker lets go of it
    // when it posts the event.
    const std::shared_ptr<const wxVariantHash>& GetSummary() const { return m_summary; }
    void SetSummary(const std::shared_ptr<const wxVariantHash>& summary) { m_summary = summary; }

private:
    SDCardEvent& operator=(const SDCardEvent&) = delete;

    MMCFilesDescA m_files;
    int m_int = 0;
    wxString m_string;
    unsigned int m_type = 0;
    wxVariant m_variant;
    unsigned int m_dataType = 0;
    SharedBytes m_data;
    std::shared_ptr<const wxVariantHash> m_summary;

    wxDECLARE_DYNAMIC_CLASS(SDCardEvent);
};

// Firmware upload progress; the id is the state. Named parameter "marker_uploaded" (bool).
class FirmwareUploadEvent : public wxEvent, public Paramable
{
public:
    enum State
    {
        UPLOADING_STARTED = 1,
        ERASING_PAGES_STARTED,
        ERASING_PAGES,
        ERASING_PAGES_SUCCEEDED,
        ERASING_PAGES_FAILED,
        UPLOADING_PAGES_STARTED,
        PAGE_UPLOADED,
        UPLOADING_PAGES_SUCCEEDED,
        UPLOADING_PAGES_FAILED,
        DISCONNECTED
    };

    explicit FirmwareUploadEvent(int id = 0);

    wxEvent* Clone() const override { return new FirmwareUploadEvent(*this); }

    // The name of `state`, or of the event's own id when `state` is -1; "unknown" outside the table.
    wxString ToString(int state = -1) const;

    int GetPageCount() const { return m_pageCount; }
    void SetPageCount(int count) { m_pageCount = count; }
    int GetPageIndex() const { return m_pageIndex; }
    void SetPageIndex(int index) { m_pageIndex = index; }

private:
    int m_pageCount = 0;
    int m_pageIndex = 0;

    wxDECLARE_DYNAMIC_CLASS(FirmwareUploadEvent);
};

// A firmware upload has ended.
class FirmwareUploadedEvent : public wxEvent
{
public:
    explicit FirmwareUploadedEvent(int id = 0);

    wxEvent* Clone() const override { return new FirmwareUploadedEvent(*this); }

private:
    wxDECLARE_DYNAMIC_CLASS(FirmwareUploadedEvent);
};

// Firmware verification and patch-check progress; the id is the state.
class FirmwareVerifyEvent : public wxEvent
{
public:
    enum State
    {
        VERIFYING_STARTED = 1,
        PAGE_VERIFIED,
        PAGE_VERIFIED_AND_PATCHED,
        FAILED,
        SUCCEEDED,
        DISCONNECTED
    };

    explicit FirmwareVerifyEvent(int id = 0);
    FirmwareVerifyEvent(const FirmwareVerifyEvent& other);

    wxEvent* Clone() const override { return new FirmwareVerifyEvent(*this); }

    // The name of the id; "unknown" outside the table.
    wxString ToString() const;
    static wxString stateAsString(int state);

    int GetPageCount() const { return m_pageCount; }
    void SetPageCount(int count) { m_pageCount = count; }
    int GetPageIndex() const { return m_pageIndex; }
    void SetPageIndex(int index) { m_pageIndex = index; }
    wxString GetMessage() const { return m_message; }
    void SetMessage(const wxString& message) { m_message = CloneString(message); }
    /// The result as the user is told it, on the FAILED and SUCCEEDED notices of a verification.
    wxString GetResultText() const { return m_resultText; }
    void SetResultText(const wxString& text) { m_resultText = CloneString(text); }

private:
    FirmwareVerifyEvent& operator=(const FirmwareVerifyEvent&) = delete;

    int m_pageCount = 0;
    int m_pageIndex = 0;
    wxString m_message;
    wxString m_resultText;

    wxDECLARE_DYNAMIC_CLASS(FirmwareVerifyEvent);
};

// The steps and outcomes of the device controller's connection sequence, carried as the id of its
// events; the names are also the texts receivers log.
enum QuorDeviceControllerEventType
{
    QDC_EVENT_DEVICE_FOUND = 0,
    QDC_EVENT_DEVICE_NOT_FOUND,
    QDC_EVENT_DEVICE_CHECKING_PASSWORD,
    QDC_EVENT_DEVICE_PROTECTED,
    QDC_EVENT_DEVICE_NOT_PROTECTED,
    QDC_EVENT_DEVICE_FIRMWAREINFO_FETCHING,
    QDC_EVENT_DEVICE_FIRMWAREINFO_FETCHED,
    QDC_EVENT_DEVICE_PARSING_CONFIG_FILES,
    QDC_EVENT_DEVICE_FIRMWAREDATA_SYNCING,
    QDC_EVENT_DEVICE_PAGE_SYNCED,
    QDC_EVENT_DEVICE_FIRMWAREDATA_SYNCED,
    QDC_EVENT_DEVICE_CONNECTED,
    QDC_EVENT_DEVICE_DISCONNECTED,
    QDC_EVENT_DEVICE_RECONNECTED,
    QDC_EVENT_DEVICE_CANNOT_CONNECT,
    QDC_EVENT_STARTED,
    QDC_EVENT_STOPPED,
    QDC_EVENT_PAGE_SYNCED,
    QDC_EVENT_DEVICE_BAUDRATE_CHANGED,
    QDC_EVENT_CANNOT_OPEN_PORT,
    QDC_EVENT_START_RESUMING,
    QDC_EVENT_RESUMED,
    QDC_EVENT_DEVICE_MODE_CHANGED,
    QDC_EVENT_LEAVING_BOOT_MODE,
    QDC_EVENT_CANNOT_LEAVE_BOOT_MODE
};

// The code's name, "QDC_EVENT_UNDEFINED" for any other value.
wxString QuorDeviceControllerEventTypeToString(int code);

wxDECLARE_EVENT(wxEVT_SDCARD, SDCardEvent);
wxDECLARE_EVENT(wxEVT_FIRMWARE_UPLOAD, FirmwareUploadEvent);
wxDECLARE_EVENT(wxEVT_FWUPLOADED, FirmwareUploadedEvent);
wxDECLARE_EVENT(wxEVT_FIRMWARE_VERIFY, FirmwareVerifyEvent);
