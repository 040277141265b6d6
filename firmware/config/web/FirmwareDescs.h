// What the firmware service lists for the guided upgrade: the firmware builds and the air and coolant sensor
// patch files, whose names tell sensor type, RRef, ARef and temperature unit; and the reader of the list.
#pragma once

#include <wx/string.h>

#include <memory>
#include <vector>

/// One firmware build of the list.
struct FirmwareListDesc
{
    wxString m_device;
    wxString m_version;
    bool m_hasTable16x14 = false;
};

/// One sensor patch file, as its name describes it.
class FirmwarePatchDesc
{
public:
    FirmwarePatchDesc() = default;
    /// A patch described by a selection: "C°" (exactly) means Celsius; the file name stays empty.
    FirmwarePatchDesc(const wxString& temp, const wxString& sensorType, const wxString& aRef,
                      const wxString& rRef);

    /// "C°" or "F°".
    wxString GetTempStr() const;
    /// Sensor type, RRef, ARef and unit equal; the file name is not compared.
    bool operator==(const FirmwarePatchDesc& other) const;
    bool operator!=(const FirmwarePatchDesc& other) const { return !(*this == other); }

    wxString m_fileName;
    wxString m_rRef;
    wxString m_aRef;
    wxString m_sensorType;
    bool m_celsius = false;
};

/// The sensor type texts of patch descriptions, shared with the firmware selection panel's chooser.
extern const wxString NTCSTR;
extern const wxString PTCSTR;

using FirmwarePatchDescArray = std::vector<std::unique_ptr<FirmwarePatchDesc>>;

/// The result of loading a list: owns its records.
struct FirmwaresAndPatchesDescs
{
    std::vector<std::unique_ptr<FirmwareListDesc>> m_firmwares;
    FirmwarePatchDescArray m_matfactors;
    FirmwarePatchDescArray m_coolants;

    void Clear();
};

class FirmwareDescJSONLoader
{
public:
    /// Largest list text read; a longer one is refused whole.
    static constexpr size_t MAX_LIST_BYTES = 1024 * 1024;

    /// Appends the list's firmwares and patches to `descs`. The text is strict JSON except that comments
    /// are allowed; "firmwares", "matfactors" and "coolants" are each read on their own, and an entry of
    /// the wrong type is skipped and logged. False (with `error` set and nothing appended) when the text
    /// is too long, is no JSON or its root is no object.
    static bool load(const wxString& json, FirmwaresAndPatchesDescs& descs, wxString* error = nullptr);
    /// The same for UTF-8 bytes.
    static bool loadUtf8(const std::string& json, FirmwaresAndPatchesDescs& descs, wxString* error = nullptr);

    /// The whole saved list file when it is at most `limit` bytes, without a UTF-8 byte-order mark; false,
    /// with the user's reason in `why`, when it cannot be opened or read or is longer.
    static bool readListFile(const wxString& path, size_t limit, std::string& bytes, wxString& why);

    /// The patch a file name describes ("_"-separated fields before the first "."), or null for a name of
    /// fewer than three fields.
    static std::unique_ptr<FirmwarePatchDesc> ParseFileNameStr(const wxString& name);
};
