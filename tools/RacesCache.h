// The gear the user chose for each acceleration race, per log file, kept in "racesCache.cfg" in the
// configuration folder so that a folder analysed again shows its gears again.
#pragma once

#include <wx/string.h>

#include <memory>
#include <string>

class wxFileConfig;

class RacesCache
{
public:
    RacesCache();
    virtual ~RacesCache();
    RacesCache(const RacesCache&) = delete;
    RacesCache& operator=(const RacesCache&) = delete;

    static const char* const m_configFile;
    /// The configuration folder with separator followed by "racesCache.cfg".
    static wxString getConfigFilePath();

    /// Creates the file empty when missing and reads it into this cache as a settings file is read: a line
    /// it cannot take is told by its line, and a file whose save would lose lines is kept aside at the save.
    void initConfig();
    /// Writes the whole cache over the file (temporary file and rename); false with `error` on failure.
    bool save(wxString* error = nullptr);

    /// The group of a log file's races: the file's own name, without its folder.
    static wxString getFileCheckSum(const wxString& fileName);
    void setGearNumber(const wxString& fileName, int race, int gear);
    /// The stored gear, or 1.
    int getGearNumber(const wxString& fileName, int race);

private:
    std::unique_ptr<wxFileConfig> m_config;
    /// The file was not read whole: the next save keeps it aside as it was first.
    bool m_notWhole = false;
    /// Nothing of the file could be read (its text is not in the encoding its mark names): no save is made
    /// over it.
    bool m_unreadable = false;
    /// The byte order mark the file began with, written back before the saved text.
    std::string m_mark;
};
