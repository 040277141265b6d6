// Directory listings of a firmware download server (the service's own "name|size|date time" lines or an
// Apache folder index) and of local folders, as entries of name, size and date.
#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class FirmwareWebListItem
{
public:
    FirmwareWebListItem() = default;
    explicit FirmwareWebListItem(const wxString& pattern) : m_pattern(pattern) {}
    virtual ~FirmwareWebListItem() = default;
    FirmwareWebListItem(const FirmwareWebListItem&) = default;
    FirmwareWebListItem& operator=(const FirmwareWebListItem&) = default;

    /// Lines longer than this are no listing lines; they are skipped unread.
    static const size_t MAX_LINE_LENGTH = 4096;

    /// True for an empty pattern, or when the pattern (extended syntax) is found somewhere in the name;
    /// a pattern that does not compile matches nothing.
    bool CheckFilename() const;
    /// "%Y-%m-%d %H:%M:%S" in local time; empty when the date is not set.
    wxString GetISODateTime() const;

    /// "name|size|date time"; further fields ignored. True when the entry is valid.
    bool ParseDefaultFormat(const wxString& line);
    /// One table row of an Apache folder index. True when the entry is valid.
    bool ParseApacheFormat(const wxString& line);
    /// Name, modification time and size of a local file; true when the name passes the pattern.
    bool ParseFile(const wxString& path);

    wxString m_filename;
    int64_t m_size = 0;
    wxDateTime m_dateTime;
    wxString m_pattern;
};

/// Owns copies of its entries.
using FirmwareWebListItemObjArray = std::vector<FirmwareWebListItem>;

class FirmwareWebHelper
{
public:
    virtual ~FirmwareWebHelper() = default;

    /// Append the entries that parse and pass the pattern; true when the array is not empty afterwards.
    static bool ParseList(const wxString& listing, FirmwareWebListItemObjArray& items,
                          const wxString& pattern);
    static bool ParseListApache(const wxString& listing, FirmwareWebListItemObjArray& items,
                                const wxString& pattern);
    /// The regular files of a local folder (its text ends with a path separator); an unreadable folder adds
    /// nothing.
    static bool ParseDir(const wxString& folder, FirmwareWebListItemObjArray& items, const wxString& pattern);
    /// Takes a package the user dropped into the local package folder `folder` (its text ends with a path
    /// separator): an existing file whose bare name fits `pattern`, is no hidden name (the folder's
    /// listing passes over those) and is not in the folder yet is copied
    /// in, and `item` becomes the copy's entry (its name, time and size). False, with nothing copied,
    /// otherwise.
    static bool TakeLocalPackage(const wxString& source, const wxString& folder, const wxString& pattern,
                                 FirmwareWebListItem& item);
};
