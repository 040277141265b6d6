/*
 * Defines the four device event types with their classes and turns numeric states into names. Each
 * name table is indexed by the number itself, so the order of its strings has to match the
 * numbering the callers use. A number outside a table gives a fallback name instead of a read past
 * the end. The upload and verify events carry their state in the event id, while the SD-card event
 * keeps it in m_type.
 */
#include "common/DeviceEvents.h"

// wxDEFINE_EVENT allots the type number at run time, so it must appear in one source file only and
// the value cannot serve as a case label. The dynamic class macro creates objects by class name
// and needs a constructor callable without arguments.
wxDEFINE_EVENT(wxEVT_SDCARD, SDCardEvent);
wxIMPLEMENT_DYNAMIC_CLASS(SDCardEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_FIRMWARE_UPLOAD, FirmwareUploadEvent);
wxIMPLEMENT_DYNAMIC_CLASS(FirmwareUploadEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_FWUPLOADED, FirmwareUploadedEvent);
wxIMPLEMENT_DYNAMIC_CLASS(FirmwareUploadedEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_FIRMWARE_VERIFY, FirmwareVerifyEvent);
wxIMPLEMENT_DYNAMIC_CLASS(FirmwareVerifyEvent, wxEvent);

namespace {
// N is deduced from the array, so a name added to a table widens the accepted range with no count
// to update. The index is signed so that negative numbers reach the fallback too.
template <size_t N> wxString nameAt(const char* const (&names)[N], long index, const char* fallback)
{
    return index >= 0 && index < static_cast<long>(N) ? wxString(names[index]) : wxString(fallback);
}
} // namespace

SDCardEvent::SDCardEvent(int id) : wxEvent(id, wxEVT_SDCARD) {}

// Copies only what is listed: a field added to the class but left out here would silently start at
// its default in each copy. The text and the variant go through CloneString and DeepCopyVariant
// instead of a plain copy.
SDCardEvent::SDCardEvent(const SDCardEvent& other)
    : wxEvent(other), m_files(other.m_files), m_int(other.m_int), m_string(CloneString(other.m_string)),
      m_type(other.m_type), m_variant(DeepCopyVariant(other.m_variant)), m_dataType(other.m_dataType),
      m_data(other.m_data), m_summary(other.m_summary)
{
}

wxString SDCardEvent::toString() const
{
    return typeAsString(m_type);
}

wxString SDCardEvent::typeAsString(unsigned int type)
{
    static const char* const names[] = {"TIMEOUT",           "SEARCHING_PROGRESS",   "SEARCHING_FINISHED",
                                        "DOWNLOADING_START", "DOWNLOADING_PROGRESS", "DOWNLOADING_FINISHED",
                                        "SUMMARY_START",     "SUMMARY_PROGRESS",     "SUMMARY_FINISHED",
                                        "INTERRUPTED",       "COMM_FAILED",          "STARTLOG_FAILED",
                                        "STARTLOG_WAITING",  "LOGGING_STARTED",      "LOGGING_ALREADYRUNNING",
                                        "STOPLOG_FAILED",    "LOGGING_STOPPED",      "ERASE_WAITING",
                                        "ERASE_NOTEMPTY",    "ERASE_SUCCESS",        "ERASE_FAILED",
                                        "MSx_FAILED",        "FIRMWARE_VERSION",     "STATUS_RUNNING",
                                        "STATUS_NOTRUNNING", "FAIL_CHK_CARD"};
    // Type 25 gives "FAIL_CHK_CARD" and 26 gives "NOT SET". A negative number passed in becomes a
    // very large unsigned one and also ends at "NOT SET".
    return type < sizeof(names) / sizeof(names[0]) ? wxString(names[type]) : wxString("NOT SET");
}

FirmwareUploadEvent::FirmwareUploadEvent(int id) : wxEvent(id, wxEVT_FIRMWARE_UPLOAD) {}

wxString FirmwareUploadEvent::ToString(int state) const
{
    // Position is meaning here: a name inserted in the middle would shift the text of each state
    // after it.
    static const char* const names[] = {"unknown",
                                        "UPLOADING_STARTED",
                                        "ERASING_PAGES_STARTED",
                                        "ERASING_PAGES",
                                        "ERASING_PAGES_SUCCEEDED",
                                        "ERASING_PAGES_FAILED",
                                        "UPLOADING_PAGES_STARTED",
                                        "PAGE_UPLOADED",
                                        "UPLOADING_PAGES_SUCCEEDED",
                                        "UPLOADING_PAGES_FAILED",
                                        "DISCONNECTED"};
    // A state of -1 selects the event's own id: an event with id 7 gives "PAGE_UPLOADED", while an
    // explicit 5 gives "ERASING_PAGES_FAILED" whatever the id is.
    return nameAt(names, state == -1 ? GetId() : state, "unknown");
}

FirmwareUploadedEvent::FirmwareUploadedEvent(int id) : wxEvent(id, wxEVT_FWUPLOADED) {}

FirmwareVerifyEvent::FirmwareVerifyEvent(int id) : wxEvent(id, wxEVT_FIRMWARE_VERIFY) {}

// The base copy carries the event id along, and with it the state that ToString reports. The two
// texts go through CloneString, and a new field has to be added to this list by hand.
FirmwareVerifyEvent::FirmwareVerifyEvent(const FirmwareVerifyEvent& other)
    : wxEvent(other), m_pageCount(other.m_pageCount), m_pageIndex(other.m_pageIndex),
      m_message(CloneString(other.m_message)), m_resultText(CloneString(other.m_resultText))
{
}

wxString FirmwareVerifyEvent::ToString() const
{
    return stateAsString(GetId());
}

wxString FirmwareVerifyEvent::stateAsString(int state)
{
    static const char* const names[] = {
        "unknown", "VERIFYING_STARTED", "PAGE_VERIFIED", "PAGE_VERIFIED_AND_PATCHED",
        "FAILED",  "SUCCEEDED",         "DISCONNECTED"};
    // State 3 gives "PAGE_VERIFIED_AND_PATCHED". State 0 and numbers outside 0 to 6 both read
    // "unknown", so the text alone does not tell them apart.
    return nameAt(names, state, "unknown");
}

wxString QuorDeviceControllerEventTypeToString(int code)
{
    // Two entries look alike but are separate codes: 9 is QDC_EVENT_DEVICE_PAGE_SYNCED and 17 is
    // QDC_EVENT_PAGE_SYNCED.
    static const char* const names[] = {"QDC_EVENT_DEVICE_FOUND",
                                        "QDC_EVENT_DEVICE_NOT_FOUND",
                                        "QDC_EVENT_DEVICE_CHECKING_PASSWORD",
                                        "QDC_EVENT_DEVICE_PROTECTED",
                                        "QDC_EVENT_DEVICE_NOT_PROTECTED",
                                        "QDC_EVENT_DEVICE_FIRMWAREINFO_FETCHING",
                                        "QDC_EVENT_DEVICE_FIRMWAREINFO_FETCHED",
                                        "QDC_EVENT_DEVICE_PARSING_CONFIG_FILES",
                                        "QDC_EVENT_DEVICE_FIRMWAREDATA_SYNCING",
                                        "QDC_EVENT_DEVICE_PAGE_SYNCED",
                                        "QDC_EVENT_DEVICE_FIRMWAREDATA_SYNCED",
                                        "QDC_EVENT_DEVICE_CONNECTED",
                                        "QDC_EVENT_DEVICE_DISCONNECTED",
                                        "QDC_EVENT_DEVICE_RECONNECTED",
                                        "QDC_EVENT_DEVICE_CANNOT_CONNECT",
                                        "QDC_EVENT_STARTED",
                                        "QDC_EVENT_STOPPED",
                                        "QDC_EVENT_PAGE_SYNCED",
                                        "QDC_EVENT_DEVICE_BAUDRATE_CHANGED",
                                        "QDC_EVENT_CANNOT_OPEN_PORT",
                                        "QDC_EVENT_START_RESUMING",
                                        "QDC_EVENT_RESUMED",
                                        "QDC_EVENT_DEVICE_MODE_CHANGED",
                                        "QDC_EVENT_LEAVING_BOOT_MODE",
                                        "QDC_EVENT_CANNOT_LEAVE_BOOT_MODE"};
    // The fallback is not in the table, so a code out of range, such as 25 or -1, cannot be
    // mistaken for a listed event.
    return nameAt(names, code, "QDC_EVENT_UNDEFINED");
}
