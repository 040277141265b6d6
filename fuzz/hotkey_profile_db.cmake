quor_fuzz(hotkey_profile_db common config wx::gui SOURCES hotkeys/HotKeyManager.cpp hotkeys/HotKeyStore.cpp hotkeys/KeyBind.cpp)
