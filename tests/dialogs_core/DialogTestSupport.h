// The description with data-defined dialogs beside the parser fixtures, read with the real parser.
#pragma once

#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"

inline wxString dialogFixture()
{
    // The data folder of this module need not exist, so the path climbs from the module folder.
    return wxString(QUOR_TEST_DATA_DIR).BeforeLast('/') + "/../parsers/data/config/quorDesk-k7-dialogs.ini";
}

struct ParsedDialogs
{
    ParsedDialogs() : parser(&data, nullptr) { parser.parse(dialogFixture(), true); }
    UserDialog* dialog(const wxString& name) const { return data.m_userDialogs->find(name); }

    MTConfigData data;
    K7iniParser parser;
};
