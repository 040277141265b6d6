/*
 * Turns the live analyzer's settings into one serialized object and back, and moves those bytes to
 * and from disk through AtomicFile. encode() and decode() work on memory alone; save() and load()
 * put the file around them. Decoding writes into the caller's settings one value at a time, so a
 * value the record does not supply keeps what the caller had.
 */
#include "rtdatastat/RTLiveAnalyzerSettingsFile.h"
#include "common/AtomicFile.h"
#include "common/wxSerialize.h"

#include <wx/filename.h>
#include <wx/mstream.h>

using Values = RTLiveAnalyzerSettingsValues;

const wchar_t* const RTLiveAnalyzerSettingsFile::NOTICE =
    L"** This is a QuorDesk Live analyzer settings file, do not modify ! **";
const char* const RTLiveAnalyzerSettingsFile::FILE_NAME = "rtla_settings.dat";

RTLiveAnalyzerSettingsValues::RTLiveAnalyzerSettingsValues()
    : values{{-1, -1, -1, -1, 100, 100, 15, 0, 3, 10, 10}}
{
}

std::string RTLiveAnalyzerSettingsFile::encode(const Values& settings)
{
    wxMemoryOutputStream stream;
    {
        // The inner block ends the serializer's life before the stream is measured and copied, so
        // nothing it still holds can miss the bytes.
        wxSerialize out(stream, 1, wxEmptyString);
        out.EnterObject();
        for (int value : settings.values)
            out << value;
        out << NOTICE;
        out.LeaveObject();
    }
    std::string bytes(stream.GetLength(), '\0');
    stream.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

int RTLiveAnalyzerSettingsFile::decode(const std::string& bytes, Values& settings, wxString* error)
{
    if (error)
        error->clear();
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxSerialize in(stream, 0, wxEmptyString);
    int read = 0;
    if (in.IsOk())
    {
        in.EnterObject();
        for (int i = 0; i < Values::COUNT && in.IsOk(); ++i)
        {
            // The sentinel tells a record read from one that yielded nothing (object ended, error).
            int value = 0;
            if (!in.ReadInt(value))
                break;
            ++read;
            const bool limit = i <= Values::MAX_Y;
            // A skipped value still counts as read and keeps its place: a stored -1 for MAX_RPM
            // leaves the caller's limit, and the next record still lands in MIN_Y.
            if ((limit && value < 0) || (i == Values::MIN_SAMPLES && value <= 0))
                continue;
            settings.values[size_t(i)] = value;
        }
        // The notice is not read; leaving the object passes over it.
        if (in.IsOk())
            in.LeaveObject();
    }
    if (error && in.GetErrorCode() != wxSERIALIZE_ERR_OK)
        *error = in.GetErrorText();
    return read;
}

bool RTLiveAnalyzerSettingsFile::save(const wxString& path, const Values& values, wxString* error)
{
    return AtomicFile::write(path, encode(values), error);
}

bool RTLiveAnalyzerSettingsFile::load(const wxString& path, Values& settings, wxString* error)
{
    std::string bytes;
    if (!wxFileName::FileExists(path))
    {
        if (error)
            *error = "Settings not found";
        return false;
    }
    if (!AtomicFile::readAll(path, bytes, AtomicFile::MAX_SETTINGS_BYTES, error))
        return false;
    wxString readError;
    // The count is dropped: a short record loads too, as long as decoding reports no error.
    decode(bytes, settings, &readError);
    if (error)
        *error = readError;
    return readError.empty();
}
