// The version triple of a device's firmware, its parser and its order.
#pragma once

#include <wx/hashmap.h>
#include <wx/string.h>

class FirmwareVersion
{
public:
    FirmwareVersion() = default;
    FirmwareVersion(int major, int minor, int patch) : m_major(major), m_minor(minor), m_patch(patch) {}
    explicit FirmwareVersion(const wxString& text) { fromString(text); }

    /// Replaces all three numbers with those read from a text such as "1.2.23"; see parseVersionText.
    void fromString(const wxString& text);

    int getMajor() const { return m_major; }
    int getMinor() const { return m_minor; }
    int getPatch() const { return m_patch; }

    /// "major.minor.patch".
    wxString toString() const;

    bool operator==(const FirmwareVersion& o) const
    {
        return m_major == o.m_major && m_minor == o.m_minor && m_patch == o.m_patch;
    }
    bool operator!=(const FirmwareVersion& o) const { return !(*this == o); }
    bool operator<(const FirmwareVersion& o) const;
    bool operator>(const FirmwareVersion& o) const { return o < *this; }
    bool operator<=(const FirmwareVersion& o) const { return !(o < *this); }
    bool operator>=(const FirmwareVersion& o) const { return !(*this < o); }

    int m_major = 0;
    int m_minor = 0;
    int m_patch = 0;
};

/// Name-keyed versions of the firmware chooser; a new key holds 0.0.0.
WX_DECLARE_STRING_HASH_MAP(FirmwareVersion, FirmwareVersionHash);

/// Reads a version text: up to three "."-separated tokens, each read like strtol (leading blanks and
/// sign, digits up to the first other character; no digits gives 0). Missing numbers stay 0, tokens
/// after the third are ignored; "1.2" is 1.2.0, "1..3" is 1.0.3, "1.2.23-beta" is 1.2.23.
FirmwareVersion parseVersionText(const wxString& text);
