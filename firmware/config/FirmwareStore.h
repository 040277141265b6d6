// The local firmware store: the unpacked releases in the projects folder (one folder per device and
// version), the process-wide table that names each device's folder prefix and image file, the version
// limits that decide a k7 release's table variants, and the sensor patch files of the program folder.
#pragma once

#include "common/Descriptors.h"
#include "common/wxVariantHash.h"
#include "firmware/id/FirmwareVersion.h"

#include <wx/arrstr.h>
#include <wx/hashmap.h>
#include <wx/string.h>

#include <map>
#include <memory>
#include <vector>

WX_DECLARE_STRING_HASH_MAP(wxVariantHash, wxString2wxVariantHash);

/// Device key ("k7", "zelta") to "dir_prefix", "ispatch" and "filename".
class FwDesc
{
public:
    /// Replaces the table's values for a device of that boot type; the serial number is not used.
    static void Init(int bootType, long serialNumber);
    static void cleanup();
    /// A text property of a device, empty when the table lacks it.
    static wxString GetString(const wxString& device, const wxString& property);
    /// "ispatch" of a device; false when the table lacks it.
    static bool IsPatch(const wxString& device);

    static wxString2wxVariantHash FwDescriptorHash;
};

class FwPathHash;

/// One release folder of the store.
struct FwPath
{
    /// Fills the record from a folder name (not a path) and appends a copy to `index[m_device]`; false,
    /// leaving the record untouched, for a name of no device.
    bool ParseDir(const wxString& folderName, FwPathHash* index);
    /// The table variants this release offers when `version` is chosen for it.
    wxArrayString GetTableVariants(const FirmwareVersion& version, const FirmwareVersionHash& limits) const;
    /// Whether a variant names the 16x14 build ("16X14", "non-PS2", "wheel_speed", any case).
    static bool Is16x14Variant(const wxString& variant);
    /// The folder of the build a variant names; the release folder when it has no 16x14 build.
    wxString GetBuildPath(const wxString& variant) const;

    FirmwareVersion m_version;
    wxString m_versionStr;
    wxString m_path;
    wxString m_path16x14;
    /// 0: k7 without a 16x14 build, 1: with one, 255: no table variants.
    wxUint8 m_table = 0;
    wxString m_filename;
    wxString m_device;
    bool m_use16x14 = false;
};

/// Records of the store by device key, in the order the scan met them. It owns its records.
class FwPathHash
{
public:
    using Records = std::vector<std::unique_ptr<FwPath>>;

    /// The records of a device; an empty entry is made for a key it lacks.
    Records& operator[](const wxString& device) { return m_records[device]; }
    bool Has(const wxString& device) const { return m_records.count(device) != 0; }
    wxArrayString GetKeys() const;
    void clear() { m_records.clear(); }
    bool empty() const { return m_records.empty(); }

private:
    std::map<wxString, Records> m_records;
};

using PatchDescArray = std::vector<PatchDesc>;

namespace FirmwareStore {

/// "tablevar" 1.1.50, "tablews" 1.1.79, "clt" 1.1.50, "air" 1.1.55.
FirmwareVersionHash DefaultLimits();
/// Whether `version` is at or above the limit `key` (a missing limit is 0.0.0).
bool Reaches(const FirmwareVersion& version, const FirmwareVersionHash& limits, const wxString& key);

/// The entries of a folder of one kind (wxDIR_DIRS or wxDIR_FILES), hidden ones only when asked, in the
/// order the file system gives them; none when the folder cannot be read. The names are read as bytes: one
/// that is not sound UTF-8 (a foreign disk's) names no release, patch or package, and the window library's
/// own folder walk asserted on converting such a name back to check its kind.
wxArrayString ListFolder(const wxString& folder, int kind, bool hidden = false);

/// Scans the projects folder's direct sub-folders into `index` for a device of that boot type. The
/// shared FwDesc table is filled for that device first: another panel's end may have emptied it. An
/// unreadable or missing folder gives no records.
void ReadFwDir(FwPathHash& index, int bootType, long serialNumber);
/// Adds the firmware versions whose descriptions are installed (the "firmware_<version>" folders of the
/// descriptions folder) that the store lacks: a project names a version and needs no image of it.
void ReadDescriptionDir(FwPathHash& index);
/// Appends the patches of program folder + `subFolder` whose file names start with `prefix`; a missing
/// or unreadable folder adds none.
void ReadPatchDir(const wxString& subFolder, const wxString& prefix, PatchDescArray& patches);
/// The version texts of records, newest first.
wxArrayString SortedVersions(const FwPathHash::Records& records);
/// The first record whose version equals `version` in all three numbers; null when none.
FwPath* FindByVersion(const FwPathHash::Records& records, const FirmwareVersion& version);

/// Device key and version text of a release package name ("k7_firmware_1.2.31.zip"); false for any
/// other name, the extension in capitals included.
bool ParsePackageName(const wxString& packagePath, wxString& device, wxString& version);
/// The patch-file extension of a chooser kind ("air", "clt") for a boot type: "c" + kind for boot type 3,
/// "s" + kind for 4, the kind itself otherwise.
wxString PatchExtension(int bootType, const wxString& kind);

/// The settings group and key of the last used patch of a sensor type in a chooser of that extension.
extern const char* const LastPatchGroup;
wxString LastPatchKey(const wxString& sensorType, const wxString& extension);
/// The name presumed when nothing is remembered.
wxString DefaultLastPatchName(const wxString& sensorType, const wxString& extension);
/// The listed patch a remembered name selects: the first equal one, else the first listed patch. Null
/// for an empty list, so that no row is preset with a patch that does not exist.
const PatchDesc* ResolveLastUsedPatch(const PatchDescArray& patches, const wxString& rememberedName);
/// The file name of a patch without folder and extension (its remembered name).
wxString PatchName(const PatchDesc& patch);

} // namespace FirmwareStore
