#include "projects/EepromConfigFiles.h"

#include "comm/device/tframe/EepromCfgHelper.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/TextChars.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/HeaderParser.h"
#include "parsers/MapFileParser.h"

#include <wx/filename.h>

#include <algorithm>

namespace {
/// Structures nest this deep at most in a name; deeper members are skipped with their bytes.
constexpr int MaxNesting = 8;

struct FieldWalker
{
    std::vector<EepromField>& out;
    long offset = 0;

    void members(const StructDescriptor& desc, const wxString& prefix, int depth)
    {
        for (const VariableDescriptor& member : desc.m_variables)
        {
            if (out.size() >= EepromLayout::MaxFields)
                return;
            if (member.m_isStruct && member.m_struct)
            {
                if (depth >= MaxNesting)
                {
                    offset += long(member.bytes());
                    continue;
                }
                if (member.m_isArray)
                    for (int i = 0; i < member.m_count; ++i)
                        members(*member.m_struct, prefix + member.m_name + wxString::Format("[%d]@", i),
                                depth + 1);
                else
                    members(*member.m_struct, prefix + member.m_name + "@", depth + 1);
                continue;
            }
            EepromField field;
            field.name = prefix + member.m_name;
            field.offset = offset;
            field.size = member.m_size;
            field.count = member.m_isArray ? member.m_count : 1;
            field.isArray = member.m_isArray;
            if (field.size == 1 || field.size == 2 || field.size == 4)
                out.push_back(field);
            offset += long(member.bytes());
        }
    }
};
} // namespace

EepromLayout::EepromLayout() = default;
EepromLayout::~EepromLayout() = default;

void EepromLayout::FileNames(const wxString& folder, bool use16x14, wxString& header, wxString& myMake,
                             wxString& map)
{
    header = wxFileName(folder, "global.h").GetFullPath();
    myMake = wxFileName(folder, use16x14 ? "my_make.16x14" : "my_make").GetFullPath();
    map = wxFileName(folder, "quor.map").GetFullPath();
}

wxString EepromLayout::FirmwareFolder(const wxString& version)
{
    // The project's firmware files lie where the description loader finds the firmware's header: the
    // projects folder or the firmware descriptions folder, one "firmware_<version>" folder each.
    wxString named;
    for (DirHelperTypes kind : {DH_PROJECTS, DH_FW_DESC})
    {
        const wxString candidate = DirHelper::GetPath(kind, true) + "firmware_" + version;
        if (wxFileName::DirExists(candidate))
            return wxFileName::DirName(candidate).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
        if (named.empty() && kind == DH_FW_DESC)
            named = candidate;
    }
    // A firmware's own build tree beside the program (its sources, linker map and make file).
    wxFileName folder = wxFileName::DirName(DirHelper::GetPath(DH_PROGRAM, true));
    folder.AppendDir("teszt");
    folder.AppendDir(version);
    if (folder.DirExists())
        return folder.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    return wxFileName::DirName(named).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

wxArrayString EepromLayout::MissingFiles(const wxString& folder, bool use16x14)
{
    wxString header, myMake, map;
    FileNames(folder, use16x14, header, myMake, map);
    wxArrayString missing;
    for (const wxString& path : {header, myMake, map})
        if (!wxFileName::FileExists(path))
            missing.Add(wxFileName(path).GetFullName());
    return missing;
}

bool EepromLayout::read(const wxString& folder, bool use16x14, wxString* error)
{
    const wxArrayString missing = MissingFiles(folder, use16x14);
    if (!missing.empty())
    {
        if (error)
            *error = "missing in " + folder + ": " + wxJoin(missing, ',', 0);
        return false;
    }
    wxString header, myMake, map;
    FileNames(folder, use16x14, header, myMake, map);
    readHeader(header, myMake);
    readMap(map);
    if (fields().empty())
    {
        if (error)
            *error = "no EEPROM variable of " + map + " is declared in " + header;
        return false;
    }
    return true;
}

void EepromLayout::readHeader(const wxString& headerPath, const wxString& myMakePath)
{
    m_header = std::make_unique<HeaderParser>(myMakePath);
    m_header->parse(headerPath, true);
    m_structVars = m_header->m_structVars;
    m_built = false;
}

void EepromLayout::readMap(const wxString& mapPath)
{
    m_offsets.clear();
    EepromMapParser parser(m_offsets);
    parser.parse(mapPath, true);
    m_built = false;
}

void EepromLayout::readText(const std::string& header, const std::string& map)
{
    m_header = std::make_unique<HeaderParser>(wxString());
    m_header->parseText("global.h", header.data(), header.size(), true);
    m_structVars = m_header->m_structVars;
    m_offsets.clear();
    EepromMapParser parser(m_offsets);
    parser.parseText("quor.map", map.data(), map.size(), true);
    m_built = false;
}

void EepromLayout::buildFields() const
{
    if (m_built)
        return;
    m_fields.clear();
    m_byName.clear();
    FieldWalker walker{m_fields};
    for (const wxString& name : m_offsets.keys())
    {
        if (!m_structVars.contains(name))
            continue;
        const StructureVar& var = m_structVars.values().at(name);
        walker.offset = m_offsets.values().at(name);
        if (var.m_count == 1)
            walker.members(var.m_struct, name + "@", 0);
        else
            for (int i = 0; i < var.m_count; ++i)
                walker.members(var.m_struct, name + wxString::Format("[%d]@", i), 0);
    }
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_byName.emplace(m_fields[i].name, i);
    m_built = true;
}

const std::vector<EepromField>& EepromLayout::fields() const
{
    buildFields();
    return m_fields;
}

const EepromField* EepromLayout::find(const wxString& name) const
{
    buildFields();
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : &m_fields[found->second];
}

wxString QuorCfg2::FileName(const wxString& folder, const wxDateTime& now)
{
    return folder + "eepromcfg_" + now.Format("%Y.%m.%d_%H.%M.%S") + ".quorcfg2";
}

wxString QuorCfg2::Header(const wxDateTime& now, const FirmwareInfo* identity)
{
    wxString text = "# CurrentTime: " + now.Format("%Y-%m-%d %H:%M:%S") + "\n# ConfigVersion: 2.0\n";
    if (identity)
    {
        text << "# Version: " << identity->getFirmwareVersionText() << "\n";
        text << "# SerialNumber: " << identity->getSerialNumber() << "\n";
        text << "# CompilationTime: " << identity->getCompilationTime() << "\n";
        text << "# Signature: " << identity->getSignature() << "\n";
        text << "# CompileOptions: " << identity->getCompileOptions() << "\n";
    }
    return text;
}

wxString QuorCfg2::FormatValue(const EepromField& field, const unsigned char* image)
{
    wxString text;
    for (int element = 0; element < field.count; ++element)
    {
        unsigned long value = 0;
        const long at = field.offset + long(element) * field.size;
        for (int i = 0; i < field.size; ++i)
            value = (value << 8) | image[at + i];
        if (element > 0)
            text << ",";
        text << wxString::Format("%02lx", value);
    }
    return text;
}

std::string QuorCfg2::Format(const wxString& header, const std::vector<EepromField>& fields,
                             const unsigned char* image, unsigned valid)
{
    std::vector<const EepromField*> inside;
    for (const EepromField& field : fields)
        if (field.offset >= 0 && field.end() <= long(valid))
            inside.push_back(&field);
    std::stable_sort(inside.begin(), inside.end(),
                     [](const EepromField* a, const EepromField* b) { return a->offset < b->offset; });
    std::string out = (header + "\r\n").ToStdString(wxConvUTF8);
    for (const EepromField* field : inside)
        out += (field->name + "=" + FormatValue(*field, image) + "\r\n").ToStdString(wxConvUTF8);
    return out;
}

std::string RawEepromDump::Format(const wxString& header, const unsigned char* image, unsigned length)
{
    // One writer for every dump: the one the program writes its dumps with.
    return EepromCfgHelper::formatDump(header, image, length);
}

bool RawEepromDump::Parse(const std::string& text, EepromImage::Buffer& image, wxString& error)
{
    image.fill(0);
    unsigned taken = 0;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const auto refuse = [&](const wxString& why) {
            error = wxString::Format("line %d: ", lineNumber) + why;
            return false;
        };
        if (taken >= EepromImage::Bytes)
            return refuse("more than 4096 bytes");
        if (line.size() < 10 || line[8] != ':')
            return refuse("no address field");
        std::vector<std::string> items;
        size_t at = 10;
        while (at < line.size())
        {
            while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
                ++at;
            const size_t from = at;
            while (at < line.size() && line[at] != ' ' && line[at] != '\t')
                ++at;
            if (at > from)
                items.push_back(line.substr(from, at - from));
        }
        if (items.size() != 16)
            return refuse(wxString::Format("%d bytes instead of 16", int(items.size())));
        for (const std::string& item : items)
        {
            if (item.size() > 2 || !std::all_of(item.begin(), item.end(),
                                                [](char c) { return isxdigit((unsigned char)c) != 0; }))
                return refuse("\"" + TextChars::fromUtf8(item) + "\" is no hexadecimal byte");
            image[taken++] = static_cast<unsigned char>(std::stoul(item, nullptr, 16));
        }
    }
    if (taken != EepromImage::Bytes)
    {
        error = wxString::Format("the dump holds %u bytes instead of 4096", taken);
        return false;
    }
    return true;
}

bool RawEepromDump::Load(const wxString& path, EepromImage::Buffer& image, wxString& error)
{
    std::string text;
    if (!AtomicFile::readAll(path, text, 1024 * 1024, &error))
    {
        error = path + ": " + error;
        return false;
    }
    if (!Parse(text, image, error))
    {
        error = path + ", " + error;
        return false;
    }
    return true;
}
