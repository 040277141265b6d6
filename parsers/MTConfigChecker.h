// MTConfigChecker: checks a loaded ECU description for table editors whose symbols do not exist and menu
// items whose dialog does not exist, writes the findings to a check log and removes the broken entries.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class MTConfigData;
class QuorTableDesc;
class UserMenu;
class UserMenuItem;

class MTConfigChecker
{
public:
    /// The log goes to the logs folder as "configVerify-" + the ini version + ".log".
    explicit MTConfigChecker(MTConfigData* data);
    /// As above with the log written into `logFolder`.
    MTConfigChecker(MTConfigData* data, const wxString& logFolder);
    virtual ~MTConfigChecker() = default;

    void check();
    void openLogFile();
    void doLog(const wxString& text);
    /// Writes the entries (UTF-8, one line end each); false when the file could not be written.
    bool closeLogFile();
    void checkTableEditors();
    bool checkTableEditor(const QuorTableDesc* desc);
    void checkUserMenuList();
    void checkUserMenu(UserMenu* menu);
    bool checkUserMenuItem(const UserMenuItem* item);
    bool findTableEditor(const wxString& name) const;
    bool findUserDialog(const wxString& name) const;
    bool findCurveEditor(const wxString& name) const;
    bool findSuperCurveEditor(const wxString& name) const;
    bool findTableMapper(const wxString& name) const;
    const wxString& getLogFileName() const { return m_logFileName; }

private:
    MTConfigData* m_data;
    wxArrayString m_entries;
    bool m_open = false;
    wxString m_logFileName;
};
