#include "projects/Project.h"

#include "common/AtomicFile.h"
#include "common/Logger.h"
#include "config/ConfigFile.h"
#include "config/ErrorPresenter.h"
#include "config/UserLog.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {
/// An integer attribute read the C library's way: blanks and a sign, digits up to the first other one.
long intAttribute(const wxXmlNode* node, const char* name, const char* fallback)
{
    const std::string text = node->GetAttribute(name, fallback).ToStdString();
    return std::strtol(text.c_str(), nullptr, 10);
}

/// Keeps the XML reader's messages (they name the line) for the error text.
class XmlMessages : public wxLog
{
public:
    wxString text;

protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override
    {
        if (!text.empty())
            text += "; ";
        text += message;
    }
};

bool isElement(const wxXmlNode* node, const char* name = nullptr)
{
    return node && node->GetType() == wxXML_ELEMENT_NODE && (!name || node->GetName() == name);
}

/// Calls `visit(entry, groupName)` for every file entry in document order; stops when it returns true.
template <class Visit> wxXmlNode* forEachEntry(const wxXmlDocument& doc, Visit visit)
{
    wxXmlNode* root = doc.GetRoot();
    if (!root)
        return nullptr;
    for (wxXmlNode* container = root->GetChildren(); container; container = container->GetNext())
    {
        if (!isElement(container) || container->GetName() == "ProjectSettings")
            continue;
        for (wxXmlNode* node = container->GetChildren(); node; node = node->GetNext())
        {
            if (isElement(node, "File"))
            {
                if (visit(node, wxString()))
                    return node;
            }
            else if (isElement(node, "Group"))
                for (wxXmlNode* member = node->GetChildren(); member; member = member->GetNext())
                    if (isElement(member) && visit(member, node->GetAttribute("name")))
                        return member;
        }
    }
    return nullptr;
}
} // namespace

bool Project::LoadXml(const wxString& path, wxXmlDocument& doc, wxString& error, std::string* read)
{
    std::string kept;
    std::string& bytes = read ? *read : kept;
    if (!AtomicFile::readAll(path, bytes, MaxFileBytes, &error))
    {
        error = path + ": " + error;
        return false;
    }
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    XmlMessages messages;
    wxLog* previous = wxLog::SetActiveTarget(&messages);
    const bool loaded = doc.Load(stream, "UTF-8", wxXMLDOC_KEEP_WHITESPACE_NODES) && doc.GetRoot();
    wxLog::SetActiveTarget(previous);
    if (!loaded)
    {
        wxString why = messages.text;
        why.Trim(true).Trim(false);
        error = path + ": " + (why.empty() ? wxString("not an XML file") : why);
        return false;
    }
    return true;
}

namespace {
/// The document as the XML writer writes it; false when it cannot.
bool documentBytes(const wxXmlDocument& doc, int indent, std::string& bytes)
{
    wxMemoryOutputStream stream;
    if (!doc.Save(stream, indent))
        return false;
    bytes.assign(size_t(stream.GetLength()), '\0');
    if (!bytes.empty())
        stream.CopyTo(&bytes[0], bytes.size());
    return true;
}
} // namespace

bool Project::SaveXml(const wxXmlDocument& doc, const wxString& path, int indent, wxString* error)
{
    std::string bytes;
    if (!documentBytes(doc, indent, bytes))
    {
        if (error)
            *error = "the document could not be written";
        return false;
    }
    return AtomicFile::write(path, bytes, error);
}

bool Project::saveDocument(wxString* why)
{
    if (m_savedOtherwise != 0)
    {
        if (!SettingsRead::keepAside(m_path, "Project::save()"))
        {
            if (why)
                *why = "the file as it is could not be kept aside before the save";
            return false;
        }
        ErrorPresenter::get().showInfo(
            "Project file", wxString::Format("%s: line %d is not written back as it was (the program writes "
                                             "the file as its XML writer does); the file as it was is kept "
                                             "beside it as a copy.",
                                             m_path, m_savedOtherwise));
        m_savedOtherwise = 0;
    }
    return SaveXml(m_doc, m_path, wxXML_NO_INDENTATION, why);
}

std::unique_ptr<Project> Project::Load(const wxString& path, wxString* error)
{
    wxXmlDocument doc;
    wxString why;
    std::string bytes;
    if (!LoadXml(path, doc, why, &bytes))
    {
        if (error)
            *error = why;
        return nullptr;
    }
    if (doc.GetRoot()->GetName() != "QuorDeskProjectFile")
    {
        if (error)
            *error = wxString::Format("%s:%d: the root is \"%s\", not \"QuorDeskProjectFile\"", path,
                                      doc.GetRoot()->GetLineNumber(), doc.GetRoot()->GetName());
        return nullptr;
    }
    auto project = std::make_unique<Project>();
    project->m_doc = doc;
    project->m_path = path;
    // A save writes the whole document as the XML writer does: where that is not the file as it is (a hand
    // edit's line ends or quotes), the file is kept aside at the first save.
    std::string saved;
    if (documentBytes(doc, wxXML_NO_INDENTATION, saved) && saved != bytes)
    {
        const size_t at =
            std::mismatch(bytes.begin(), bytes.end(), saved.begin(), saved.end()).first - bytes.begin();
        project->m_savedOtherwise = 1 + int(std::count(bytes.begin(), bytes.begin() + at, '\n'));
    }
    project->Set();
    Logger::log(LOG_MESSAGE, "ProjectManager::getProject END");
    return project;
}

void Project::Set()
{
    wxXmlNode* root = m_doc.GetRoot();
    if (!root)
        return;
    const wxXmlNode* settings = nullptr;
    for (wxXmlNode* node = root->GetChildren(); node && !settings; node = node->GetNext())
        if (isElement(node, "ProjectSettings"))
            settings = node;
    const wxXmlNode* set = root;
    if (settings)
    {
        set = nullptr;
        for (wxXmlNode* node = settings->GetChildren(); node && !set; node = node->GetNext())
            if (isElement(node, "set"))
                set = node;
        if (!set)
        {
            UserLog::uLog(UL_ERROR, "Wrong project file " + m_path + ": it holds no project settings.");
            return;
        }
    }
    m_name = set->GetAttribute("name");
    SetFwVers(set->GetAttribute("firmwareversion", "0.0.0"));
    m_tableType = intAttribute(set, "type", "0");
    SetFirmwareVersionText(m_fwInfo.getFirmwareVersionText());
}

void Project::SetFwVers(const wxString& version)
{
    m_fwInfo.setFirmwareVersion(version);
    SetFirmwareVersionText(m_fwInfo.getFirmwareVersionText());
}

wxString Project::Folder() const
{
    return wxFileName(m_path).GetPath(wxPATH_GET_VOLUME);
}

FirmwareConfigItem* Project::makeItem()
{
    m_items.push_back(std::make_unique<FirmwareConfigItem>());
    return m_items.back().get();
}

FirmwareConfigItemArray Project::CreateFirmwareConfigItems(wxArrayString& types)
{
    m_items.clear();
    m_loadProblems.clear();
    FirmwareConfigItemArray items;
    FirmwareConfigItem* base = makeItem();
    base->m_type = "base";
    base->m_name = "Base";
    base->m_value = Folder();
    base->m_parentName = "Base";
    base->m_mandatory = base->m_validate = base->m_active = true;
    items.Add(base);
    const auto builtIn = [&](const char* type, const char* name, const wxString& value) {
        const int at = types.Index(type);
        if (at == wxNOT_FOUND)
            return;
        types.RemoveAt(size_t(at));
        FirmwareConfigItem* item = makeItem();
        item->m_type = type;
        item->m_name = name;
        item->m_value = value;
        item->m_isFile = item->m_mandatory = item->m_validate = true;
        items.Add(item);
    };
    builtIn("header", "Global header", m_fwInfo.getHeaderFile());
    builtIn("firmware", "Hex file", m_tableType == 1 ? "my_make.16x14/quor.hex" : "quor.hex");
    if (!m_doc.GetRoot() || m_doc.GetRoot()->GetName() != "QuorDeskProjectFile")
        return items;
    std::set<wxString> names = {"Base", "Global header", "Hex file"};
    forEachEntry(m_doc, [&](wxXmlNode* entry, const wxString& group) {
        const wxString name = entry->GetAttribute("name");
        if (types.Index(entry->GetAttribute("type")) == wxNOT_FOUND)
            return false;
        // Edits find an entry by its name: a second entry of the same name could never be edited.
        if (!names.insert(name).second)
        {
            const wxString problem = wxString::Format("%s:%d: a second entry named \"%s\" is skipped", m_path,
                                                      entry->GetLineNumber(), name);
            m_loadProblems.Add(problem);
            Logger::log(LOG_WARNING, problem);
            return false;
        }
        if (FirmwareConfigItem* item = FillFwCfgItem(entry, types, base))
        {
            item->m_group = group;
            items.Add(item);
        }
        return false;
    });
    return items;
}

FirmwareConfigItem* Project::FillFwCfgItem(wxXmlNode* entry, const wxArrayString& types,
                                           FirmwareConfigItem* base)
{
    const wxString type = entry->GetAttribute("type");
    if (types.Index(type) == wxNOT_FOUND)
        return nullptr;
    FirmwareConfigItem* item = makeItem();
    item->m_name = entry->GetAttribute("name");
    item->m_value = entry->GetAttribute("path");
    item->m_parentName = entry->GetAttribute("parent");
    if (item->m_parentName == "Base")
        item->m_relativeTo = base;
    item->m_type = type;
    item->m_active = intAttribute(entry, "active", "0") != 0;
    item->m_isFile = intAttribute(entry, "isFile", "1") != 0;
    item->m_mandatory = intAttribute(entry, "mandatory", "0") != 0;
    item->m_validate = intAttribute(entry, "validate", "1") != 0;
    return item;
}

bool Project::CreateFirmwareConfigItems(FirmwareConfigItemArray& items, wxArrayString& errors)
{
    wxArrayString types;
    for (const char* type : {"base", "header", "config"})
        types.Add(type);
    items = CreateFirmwareConfigItems(types);
    for (const wxString& problem : m_loadProblems)
        errors.Add(problem);
    return true;
}

wxArrayString Project::GetConfigFiles() const
{
    wxArrayString files;
    const wxXmlNode* root = m_doc.GetRoot();
    if (!root || root->GetName() != "QuorDeskProjectFile")
        return files;
    for (const wxXmlNode* container = root->GetChildren(); container; container = container->GetNext())
        for (const wxXmlNode* node = isElement(container) ? container->GetChildren() : nullptr; node;
             node = node->GetNext())
            if (isElement(node) && node->GetAttribute("type") == "config" &&
                node->GetAttribute("active") == "1")
                files.Add(node->GetAttribute("parent") == "Base"
                              ? Folder() + wxFileName::GetPathSeparator() + node->GetAttribute("path")
                              : node->GetAttribute("path"));
    return files;
}

wxXmlNode* Project::FindEntry(const wxString& name) const
{
    return forEachEntry(
        m_doc, [&name](wxXmlNode* entry, const wxString&) { return entry->GetAttribute("name") == name; });
}

bool Project::SaveConfig(const FirmwareConfigItemArray& items)
{
    m_saveProblems.clear();
    if (items.size() > MaxItems)
    {
        m_saveProblems.Add(wxString::Format("%u items are more than one save takes", unsigned(items.size())));
        return false;
    }
    for (size_t i = 0; i < items.size(); ++i)
    {
        FirmwareConfigItem* item = items[i];
        if (!item)
            continue;
        bool ok = true;
        const char* step = "";
        switch (item->m_editState)
        {
        case FirmwareConfigItem::EDIT_DELETED:
            ok = RemoveFirmwareConfigItem(item), step = "removed";
            break;
        case FirmwareConfigItem::EDIT_CHANGED:
            ok = ModFirmwareConfigItem(item), step = "changed";
            break;
        case FirmwareConfigItem::EDIT_ADDED:
            if (i > 0)
                ok = AddFirmwareConfigItem(items[i - 1], item), step = "added";
            break;
        default:
            break;
        }
        if (!ok)
            m_saveProblems.Add(wxString::Format("\"%s\" could not be %s", item->m_name, step));
    }
    wxString why;
    if (!saveDocument(&why))
        m_saveProblems.Add(m_path + ": " + why);
    for (const wxString& problem : m_saveProblems)
        Logger::log(LOG_ERROR, "Project::SaveConfig() " + problem);
    return m_saveProblems.empty();
}

bool Project::AddFirmwareConfigItem(FirmwareConfigItem* before, FirmwareConfigItem* item)
{
    if (!item || item->m_name.empty() || FindEntry(item->m_name))
        return false;
    wxXmlNode* found = before ? FindEntry(before->m_name) : nullptr;
    wxString elementName = found ? found->GetName() : wxString("File");
    wxXmlNode* parent = found ? found->GetParent() : nullptr;
    if (!parent)
    {
        // The item before has no entry (a built-in one): after the last entry of the item's type, or into
        // "ConfigFiles".
        wxXmlNode* last = nullptr;
        forEachEntry(m_doc, [&](wxXmlNode* entry, const wxString&) {
            if (entry->GetAttribute("type") == item->m_type)
                last = entry;
            return false;
        });
        if (last)
        {
            parent = last->GetParent();
            elementName = last->GetName();
        }
        else
        {
            wxXmlNode* root = m_doc.GetRoot();
            if (!root)
                return false;
            for (wxXmlNode* node = root->GetChildren(); node && !parent; node = node->GetNext())
                if (isElement(node, "ConfigFiles"))
                    parent = node;
            if (!parent)
                parent = new wxXmlNode(root, wxXML_ELEMENT_NODE, "ConfigFiles");
        }
    }
    auto* entry = new wxXmlNode(wxXML_ELEMENT_NODE, elementName);
    entry->AddAttribute("type", item->m_type);
    entry->AddAttribute("name", item->m_name);
    entry->AddAttribute("path", item->m_value);
    entry->AddAttribute("parent", item->m_parentName);
    entry->AddAttribute("active", item->m_active ? "1" : "0");
    parent->AddChild(entry);
    return true;
}

bool Project::RemoveFirmwareConfigItem(FirmwareConfigItem* item)
{
    wxXmlNode* entry = item ? FindEntry(item->m_name) : nullptr;
    if (!entry || !entry->GetParent())
        return false;
    const bool removed = entry->GetParent()->RemoveChild(entry);
    if (removed)
        delete entry;
    return removed;
}

bool Project::ModFirmwareConfigItem(FirmwareConfigItem* item)
{
    wxXmlNode* entry = item ? FindEntry(item->m_name) : nullptr;
    if (!entry)
        return false;
    SetItemNodeProperties(entry, item->m_value, item->m_active);
    return true;
}

bool Project::SetItemNodeProperties(wxXmlNode* entry, const wxString& path, bool active)
{
    bool pathSet = false, activeSet = false;
    for (wxXmlAttribute* attribute = entry ? entry->GetAttributes() : nullptr; attribute;
         attribute = attribute->GetNext())
    {
        if (attribute->GetName() == "path")
            attribute->SetValue(path), pathSet = true;
        else if (attribute->GetName() == "active")
            attribute->SetValue(active ? "1" : "0"), activeSet = true;
        if (pathSet && activeSet)
            return true;
    }
    return false;
}

bool Project::SaveSettings()
{
    return saveDocument(nullptr);
}
