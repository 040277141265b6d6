quor_fuzz(command_line common wx::gui PkgConfig::WXSQLITE3 SOURCES app/AppRules.cpp hotkeys/KeyBind.cpp)
