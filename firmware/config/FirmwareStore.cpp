#include "firmware/config/FirmwareStore.h"

#include "common/DirHelper.h"
#include "common/SortFunctions.h"
#include "common/TextChars.h"
#include "config/SettingsText.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/regex.h>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

wxString2wxVariantHash FwDesc::FwDescriptorHash;

void FwDesc::Init(int bootType, long)
{
    wxVariantHash& k7 = FwDescriptorHash["k7"];
    k7["dir_prefix"] = wxString("firmware_");
    k7["ispatch"] = true;
    if (bootType == ECUInfo::BOOT_UHEX || bootType == ECUInfo::BOOT_VHEX)
        k7["filename"] = wxString("quor.uhex");
    else if (bootType == ECUInfo::BOOT_SHEX)
        k7["filename"] = wxString("quor.shex");
    else
        k7["filename"] = wxString("quor.hex");

    wxVariantHash& zelta = FwDescriptorHash["zelta"];
    zelta["dir_prefix"] = wxString("zelta_");
    zelta["ispatch"] = false;
    zelta["filename"] = wxString(bootType == ECUInfo::BOOT_CHEX2 ? "zelta.chex2" : "zelta.chex");
}

void FwDesc::cleanup()
{
    FwDescriptorHash.clear();
}

wxString FwDesc::GetString(const wxString& device, const wxString& property)
{
    const auto desc = FwDescriptorHash.find(device);
    if (desc == FwDescriptorHash.end())
        return wxString();
    const auto value = desc->second.find(property);
    return value == desc->second.end() || value->second.IsNull() ? wxString() : value->second.GetString();
}

bool FwDesc::IsPatch(const wxString& device)
{
    const auto desc = FwDescriptorHash.find(device);
    if (desc == FwDescriptorHash.end())
        return false;
    const auto value = desc->second.find("ispatch");
    return value != desc->second.end() && !value->second.IsNull() && value->second.GetBool();
}

bool FwPath::ParseDir(const wxString& folderName, FwPathHash* index)
{
    const wxString k7Prefix = FwDesc::GetString("k7", "dir_prefix");
    const wxString zeltaPrefix = FwDesc::GetString("zelta", "dir_prefix");
    const wxString projects = DirHelper::GetPath(DH_PROJECTS, true);
    const wxString sep = DirHelper::Separ();
    // An empty prefix (no table) would claim every folder.
    // The version is the text after the prefix where the name holds it ("old_firmware_1.2.3" is 1.2.3).
    size_t versionStart = 0;
    if (!k7Prefix.empty() && folderName.Contains(k7Prefix))
    {
        m_device = "k7";
        m_filename = FwDesc::GetString("k7", "filename");
        m_path = projects + folderName + sep;
        const wxString candidate = m_path + "my_make.16x14" + sep;
        if (wxFileName::FileExists(candidate + m_filename))
        {
            m_path16x14 = candidate;
            m_table = 1;
        }
        else
        {
            m_path16x14.clear();
            m_table = 0;
        }
        versionStart = folderName.find(k7Prefix) + k7Prefix.length();
    }
    else if (!zeltaPrefix.empty() && folderName.Contains(zeltaPrefix))
    {
        m_device = "zelta";
        m_path = projects + folderName + sep;
        m_filename = FwDesc::GetString("zelta", "filename");
        m_table = 255;
        versionStart = folderName.find(zeltaPrefix) + zeltaPrefix.length();
    }
    else
        return false;

    m_versionStr = folderName.Mid(versionStart);
    FirmwareInfo::extractFirmwareVersion(m_versionStr, m_version);
    if (index)
        (*index)[m_device].push_back(std::make_unique<FwPath>(*this));
    return true;
}

wxArrayString FwPath::GetTableVariants(const FirmwareVersion& version,
                                       const FirmwareVersionHash& limits) const
{
    using FirmwareStore::Reaches;
    wxArrayString variants;
    if (m_table == 1)
    {
        if (Reaches(version, limits, "tablews"))
            variants.Add("wheel_speed");
        else if (Reaches(version, limits, "tablevar"))
            variants.Add("non-PS2");
        else
            variants.Add("16X14");
    }
    if (m_table == 0 || m_table == 1)
        variants.Add(Reaches(version, limits, "tablevar") ? "PS2" : "12X12");
    return variants;
}

bool FwPath::Is16x14Variant(const wxString& variant)
{
    return variant.IsSameAs("16X14", false) || variant.IsSameAs("non-PS2", false) ||
           variant.IsSameAs("wheel_speed", false);
}

wxString FwPath::GetBuildPath(const wxString& variant) const
{
    return Is16x14Variant(variant) && !m_path16x14.empty() ? m_path16x14 : m_path;
}

wxArrayString FwPathHash::GetKeys() const
{
    wxArrayString keys;
    for (const auto& entry : m_records)
        keys.Add(entry.first);
    return keys;
}

namespace FirmwareStore {

const char* const LastPatchGroup = "/dialogcontentlayouts/SimpleFwPanel";

FirmwareVersionHash DefaultLimits()
{
    FirmwareVersionHash limits;
    limits["tablevar"] = FirmwareVersion(1, 1, 50);
    limits["clt"] = FirmwareVersion(1, 1, 50);
    limits["air"] = FirmwareVersion(1, 1, 55);
    limits["tablews"] = FirmwareVersion(1, 1, 79);
    return limits;
}

bool Reaches(const FirmwareVersion& version, const FirmwareVersionHash& limits, const wxString& key)
{
    const auto limit = limits.find(key);
    return version >= (limit == limits.end() ? FirmwareVersion() : limit->second);
}

wxArrayString ListFolder(const wxString& folder, int kind, bool hidden)
{
    wxArrayString names;
    const std::string path(folder.fn_str());
    DIR* dir = path.empty() ? nullptr : opendir(path.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name.empty() || name == "." || name == ".." || (name[0] == '.' && !hidden) ||
            !SettingsText::isUtf8(name))
            continue;
        struct stat st;
        const std::string inner = path + (path.back() == '/' ? "" : "/") + name;
        if (stat(inner.c_str(), &st) != 0)
            continue;
        if ((kind == wxDIR_DIRS && S_ISDIR(st.st_mode)) || (kind == wxDIR_FILES && S_ISREG(st.st_mode)))
            names.Add(TextChars::fromUtf8(name.data(), name.size()));
    }
    closedir(dir);
    return names;
}

void ReadFwDir(FwPathHash& index, int bootType, long serialNumber)
{
    FwDesc::Init(bootType, serialNumber);
    for (const wxString& name : ListFolder(DirHelper::GetPath(DH_PROJECTS, true), wxDIR_DIRS))
    {
        FwPath record;
        record.ParseDir(name, &index);
    }
}

void ReadDescriptionDir(FwPathHash& index)
{
    const wxString folder = DirHelper::GetPath(DH_FW_DESC, true);
    for (const wxString& name : ListFolder(folder, wxDIR_DIRS))
    {
        FwPath record;
        if (!record.ParseDir(name, nullptr) || FindByVersion(index[record.m_device], record.m_version))
            continue;
        // The record stands for the version only: its folder holds the description, no image.
        record.m_path = folder + name + DirHelper::Separ();
        record.m_path16x14.clear();
        if (record.m_table != 255)
            record.m_table = 0;
        index[record.m_device].push_back(std::make_unique<FwPath>(record));
    }
}

void ReadPatchDir(const wxString& subFolder, const wxString& prefix, PatchDescArray& patches)
{
    const wxString folder = DirHelper::GetPath(DH_PROGRAM, true) + subFolder;
    for (const wxString& name : ListFolder(folder, wxDIR_FILES))
    {
        if (!name.StartsWith(prefix))
            continue;
        PatchDesc patch;
        if (patch.ParseFile(wxFileName(folder + DirHelper::Separ() + name), subFolder))
            patches.push_back(patch);
    }
}

wxArrayString SortedVersions(const FwPathHash::Records& records)
{
    wxArrayString versions;
    for (const auto& record : records)
        versions.Add(record->m_versionStr);
    std::sort(versions.begin(), versions.end(),
              [](const wxString& a, const wxString& b) { return CompareFirmwareString(a, b) < 0; });
    return versions;
}

FwPath* FindByVersion(const FwPathHash::Records& records, const FirmwareVersion& version)
{
    for (const auto& record : records)
        if (record->m_version == version)
            return record.get();
    return nullptr;
}

bool ParsePackageName(const wxString& packagePath, wxString& device, wxString& version)
{
    static thread_local wxRegEx pattern("(zelta|k7)_firmware_([0-9]{1}\\.[0-9]{1,3}\\.[0-9]{1,3})\\.zip$",
                                        wxRE_EXTENDED);
    const wxString name = wxFileName(packagePath).GetFullName();
    if (!pattern.IsValid() || !pattern.Matches(name))
        return false;
    device = pattern.GetMatch(name, 1);
    version = pattern.GetMatch(name, 2);
    return true;
}

wxString PatchExtension(int bootType, const wxString& kind)
{
    if (bootType == ECUInfo::BOOT_UHEX)
        return "c" + kind;
    if (bootType == ECUInfo::BOOT_SHEX)
        return "s" + kind;
    return kind;
}

wxString LastPatchKey(const wxString& sensorType, const wxString& extension)
{
    return "last_patch_" + sensorType + "_" + extension;
}

wxString DefaultLastPatchName(const wxString& sensorType, const wxString& extension)
{
    if (extension == "cclt")
        return "cltfactor_2252_256_Celsius";
    if (sensorType != "NTC")
        return "airXfactorptc_aref260_425_Celsius";
    return "airXfactor_2252_256_Celsius";
}

const PatchDesc* ResolveLastUsedPatch(const PatchDescArray& patches, const wxString& rememberedName)
{
    if (patches.empty())
        return nullptr;
    PatchDesc remembered;
    if (remembered.ParseFileNameStr(rememberedName))
        for (const PatchDesc& patch : patches)
            if (patch == remembered)
                return &patch;
    return &patches.front();
}

wxString PatchName(const PatchDesc& patch)
{
    return wxFileName(patch.m_path).GetName();
}

} // namespace FirmwareStore
