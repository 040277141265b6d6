// A firmware project: one ".quorprj" XML file (root "QuorDeskProjectFile") naming the project, its firmware
// version and table build, and its file entries ("File" elements in containers, or in named "Group"s),
// turned into the items the upload and verify dialogs offer; the edits of those dialogs go back into the
// document, which is written over the file in one atomic step.
#pragma once

#include "firmware/config/FirmwareConfigItem.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/arrstr.h>
#include <wx/xml/xml.h>

#include <memory>
#include <string>
#include <vector>

/// Where the file-set dialog saves its edits.
class ProjectConfigSaver
{
public:
    virtual ~ProjectConfigSaver() = default;
    /// Applies the items' edit states (added, deleted, changed) and writes the file; false when a step
    /// failed or the file was not written.
    virtual bool SaveConfig(const FirmwareConfigItemArray& items) = 0;
};

class Project : public ProjectIF, public ProjectConfigSaver
{
public:
    /// Most items one save takes.
    static constexpr size_t MaxItems = 255;
    static constexpr size_t MaxFileBytes = 4 * 1024 * 1024;

    /// Reads a project file; null, with the file, line and reason in `error`, when it is no project file.
    static std::unique_ptr<Project> Load(const wxString& path, wxString* error = nullptr);
    /// Reads an XML file of our own as UTF-8 with whitespace kept; false with file, line and reason. The
    /// file's bytes in `bytes` when asked.
    static bool LoadXml(const wxString& path, wxXmlDocument& doc, wxString& error,
                        std::string* bytes = nullptr);
    /// Writes a document in one atomic step (indent -1: none added).
    static bool SaveXml(const wxXmlDocument& doc, const wxString& path, int indent,
                        wxString* error = nullptr);

    /// Reads name, firmware version and table type from "ProjectSettings"/"set" (or the root).
    void Set();

    /// The items of the wanted types (the list loses "header" and "firmware"): "Base", "Global header",
    /// "Hex file", then the file's entries; owned by the project until the next call.
    FirmwareConfigItemArray CreateFirmwareConfigItems(wxArrayString& types);
    /// The configuration items (types "base", "header", "config").
    bool CreateFirmwareConfigItems(FirmwareConfigItemArray& items, wxArrayString& errors) override;
    /// The paths of the active "config" entries.
    wxArrayString GetConfigFiles() const;
    wxString GetConfigIniFile() const { return m_fwInfo.getHeaderFile(); }

    bool SaveConfig(const FirmwareConfigItemArray& items) override;
    /// What went wrong in the last SaveConfig, one line per step.
    const wxArrayString& saveProblems() const { return m_saveProblems; }

    bool AddFirmwareConfigItem(FirmwareConfigItem* before, FirmwareConfigItem* item);
    bool RemoveFirmwareConfigItem(FirmwareConfigItem* item);
    bool ModFirmwareConfigItem(FirmwareConfigItem* item);
    static bool SetItemNodeProperties(wxXmlNode* entry, const wxString& path, bool active);
    bool SaveSettings();
    void SetFwVers(const wxString& version);

    /// The file entry of that name (a "File" in a container or any element in a "Group"), or null.
    wxXmlNode* FindEntry(const wxString& name) const;
    /// The folder of the project file, without a trailing separator.
    wxString Folder() const;

    wxXmlDocument m_doc;
    wxString m_name;
    wxString m_path;
    long m_tableType = 0;
    int m_menuId = -1;
    FirmwareInfo m_fwInfo;
    /// Entries skipped at loading (duplicate names), with their lines.
    wxArrayString m_loadProblems;

private:
    FirmwareConfigItem* FillFwCfgItem(wxXmlNode* entry, const wxArrayString& types, FirmwareConfigItem* base);
    FirmwareConfigItem* makeItem();
    /// Writes the document over the file; the first time, a file it does not write back as it was is kept
    /// aside first and the user told of its line.
    bool saveDocument(wxString* why);

    std::vector<std::unique_ptr<FirmwareConfigItem>> m_items;
    wxArrayString m_saveProblems;
    /// The first line of the file a save of the document writes otherwise (line ends of CR LF, another
    /// quote, a declaration added), 0 when it writes the file back as it is.
    int m_savedOtherwise = 0;
};
