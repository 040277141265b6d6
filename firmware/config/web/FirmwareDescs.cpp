#include "firmware/config/web/FirmwareDescs.h"

#include "common/Logger.h"
#include "common/TextChars.h"

#include <wx/arrstr.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <nlohmann/json.hpp>

const wxString NTCSTR = "NTC";
const wxString PTCSTR = "PTC";

namespace {
const wxString GUIDED_CELSIUS = TextChars::fromUtf8("C\xC2\xB0");
const wxString GUIDED_FAHRENHEIT = TextChars::fromUtf8("F\xC2\xB0");

void guidedReadPatches(const nlohmann::json& root, const char* key, FirmwarePatchDescArray& into)
{
    const auto found = root.find(key);
    if (found == root.end())
        return;
    if (!found->is_array())
    {
        Logger::log(LOG_WARNING, wxString("Firmware list: \"") + key + "\" is not a list, skipped");
        return;
    }
    for (const nlohmann::json& entry : *found)
    {
        if (!entry.is_string())
        {
            Logger::log(LOG_WARNING,
                        wxString("Firmware list: an entry of \"") + key + "\" is not a name, skipped");
            continue;
        }
        const wxString name = TextChars::fromUtf8(entry.get<std::string>());
        std::unique_ptr<FirmwarePatchDesc> patch = FirmwareDescJSONLoader::ParseFileNameStr(name);
        if (!patch)
        {
            Logger::log(LOG_WARNING,
                        "Firmware list: patch name " + name + " has fewer than three fields, skipped");
            continue;
        }
        into.push_back(std::move(patch));
    }
}
} // namespace

FirmwarePatchDesc::FirmwarePatchDesc(const wxString& temp, const wxString& sensorType, const wxString& aRef,
                                     const wxString& rRef)
    : m_rRef(rRef), m_aRef(aRef), m_sensorType(sensorType), m_celsius(temp == GUIDED_CELSIUS)
{
}

wxString FirmwarePatchDesc::GetTempStr() const
{
    return m_celsius ? GUIDED_CELSIUS : GUIDED_FAHRENHEIT;
}

bool FirmwarePatchDesc::operator==(const FirmwarePatchDesc& other) const
{
    return m_aRef == other.m_aRef && m_rRef == other.m_rRef && m_sensorType == other.m_sensorType &&
           m_celsius == other.m_celsius;
}

void FirmwaresAndPatchesDescs::Clear()
{
    m_firmwares.clear();
    m_matfactors.clear();
    m_coolants.clear();
}

bool FirmwareDescJSONLoader::load(const wxString& json, FirmwaresAndPatchesDescs& descs, wxString* error)
{
    const wxScopedCharBuffer bytes = json.utf8_str();
    return loadUtf8(std::string(bytes.data(), bytes.length()), descs, error);
}

bool FirmwareDescJSONLoader::loadUtf8(const std::string& json, FirmwaresAndPatchesDescs& descs,
                                      wxString* error)
{
    auto fail = [error](const wxString& why) {
        Logger::log(LOG_ERROR, "Firmware list refused: " + why);
        if (error)
            *error = why;
        return false;
    };
    if (json.size() > MAX_LIST_BYTES)
        return fail(
            wxString::Format("the list is larger than %u bytes", static_cast<unsigned>(MAX_LIST_BYTES)));
    const nlohmann::json root = nlohmann::json::parse(json, nullptr, false, true);
    if (root.is_discarded())
        return fail("the list is not valid JSON");
    if (!root.is_object())
        return fail("the list is not a JSON object");

    const auto firmwares = root.find("firmwares");
    if (firmwares != root.end() && !firmwares->is_array())
        Logger::log(LOG_WARNING, "Firmware list: \"firmwares\" is not a list, skipped");
    else if (firmwares != root.end())
    {
        for (const nlohmann::json& entry : *firmwares)
        {
            const auto version = entry.is_object() ? entry.find("version") : entry.end();
            const auto table = entry.is_object() ? entry.find("my_make.16x14") : entry.end();
            if (!entry.is_object() || version == entry.end() || !version->is_string() ||
                version->get<std::string>().empty() || (table != entry.end() && !table->is_boolean()))
            {
                Logger::log(LOG_WARNING, "Firmware list: a firmware entry without a version text or with a "
                                         "table flag that is not true or false, skipped");
                continue;
            }
            auto desc = std::make_unique<FirmwareListDesc>();
            desc->m_device = "k7";
            desc->m_version = TextChars::fromUtf8(version->get<std::string>());
            desc->m_hasTable16x14 = table != entry.end() && table->get<bool>();
            Logger::log(LOG_MESSAGE,
                        "dev: " + desc->m_device + "version: " + desc->m_version +
                            wxString::Format("hasTable16x14: %d", desc->m_hasTable16x14 ? 1 : 0));
            descs.m_firmwares.push_back(std::move(desc));
        }
    }
    guidedReadPatches(root, "matfactors", descs.m_matfactors);
    guidedReadPatches(root, "coolants", descs.m_coolants);
    if (error)
        error->clear();
    return true;
}

std::unique_ptr<FirmwarePatchDesc> FirmwareDescJSONLoader::ParseFileNameStr(const wxString& name)
{
    const wxString stem = name.BeforeFirst('.');
    wxArrayString fields;
    // Every "_" closes a field, an empty one included; a "_" at the very end adds none.
    wxString field;
    for (const wxUniChar c : stem)
    {
        if (c == '_')
        {
            fields.Add(field);
            field.clear();
        }
        else
            field += c;
    }
    if (!field.empty())
        fields.Add(field);
    if (fields.size() < 3)
        return nullptr;
    auto patch = std::make_unique<FirmwarePatchDesc>();
    patch->m_fileName = name;
    if (fields[0].Contains("ptc"))
    {
        patch->m_sensorType = PTCSTR;
        patch->m_aRef = fields[1].Mid(4);
        patch->m_rRef = fields[2];
    }
    else
    {
        patch->m_sensorType = NTCSTR;
        patch->m_rRef = fields[1];
        patch->m_aRef = fields[2];
    }
    patch->m_celsius = fields.size() == 4 && fields[3] == "Celsius";
    return patch;
}

bool FirmwareDescJSONLoader::readListFile(const wxString& path, size_t limit, std::string& bytes,
                                          wxString& why)
{
    wxFFile file;
    if (!wxFileName::FileExists(path) || !file.Open(path, "rb"))
    {
        why = "The file cannot be opened.";
        return false;
    }
    const wxFileOffset length = file.Length();
    if (length < 0 || static_cast<unsigned long long>(length) > limit)
    {
        why = "The file is too large for a firmware list.";
        return false;
    }
    bytes.resize(static_cast<size_t>(length));
    if (length > 0 && file.Read(&bytes[0], bytes.size()) != bytes.size())
    {
        why = "The file cannot be read.";
        return false;
    }
    // A byte-order mark of a UTF-8 file is no part of the list.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    return true;
}
