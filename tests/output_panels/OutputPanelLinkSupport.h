// What the output panel tests over a pty to the simulated ECU share: the output database of two functions
// on two low-side and two high-side outputs with the labels of its outputs (the link itself is
// tests/support/PtyLinkRig.h).
#pragma once

#include <wx/string.h>

#include <string>

namespace OutputPanelLink {

/// The tables of an output database, empty.
inline const char* tables()
{
    return "CREATE TABLE symbols (name VARCHAR(50), fullname VARCHAR(100), dualsymbol VARCHAR(50) DEFAULT '',"
           " s_order INTEGER);"
           "CREATE TABLE output_types (types_id INTEGER, name TEXT, title TEXT, type TEXT, \"current\" TEXT,"
           " connector_type INTEGER);"
           "CREATE TABLE output_channels (type_id INTEGER, channel_id INTEGER, pin TEXT);"
           "CREATE TABLE injgrouppins (bit INTEGER, pin TEXT);"
           "CREATE TABLE ignitionmap (dual INTEGER, h2x INTEGER, type_id INTEGER, channel_id INTEGER);";
}

/// Two functions (VVTi, Fan), two low-side and two high-side outputs.
inline std::string twoFunctionsDb()
{
    return std::string(tables()) + "INSERT INTO symbols VALUES ('vvti_channel', 'VVTi', '', 0);"
                                   "INSERT INTO symbols VALUES ('fan_channel', 'Fan', '', 1);"
                                   "INSERT INTO output_types VALUES (1, 'lo', 'Lowside', 'logic', '1', 36);"
                                   "INSERT INTO output_types VALUES (2, 'hi', 'Highside', 'power', '3', 18);"
                                   "INSERT INTO output_channels VALUES (1, 1, '11');"
                                   "INSERT INTO output_channels VALUES (1, 2, '12');"
                                   "INSERT INTO output_channels VALUES (2, 1, '5');"
                                   "INSERT INTO output_channels VALUES (2, 2, '6');";
}

inline const wxString Low1 = "Lowside 1 (1A) logic, EC36 pin 11";
inline const wxString High1 = "Highside 1 (3A) power, EC18 pin 5";
inline const wxString High2 = "Highside 2 (3A) power, EC18 pin 6";

} // namespace OutputPanelLink
