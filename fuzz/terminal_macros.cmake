quor_fuzz(terminal_macros common wx::base SOURCES dialogs/device/TerminalMacros.cpp)
