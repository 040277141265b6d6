quor_fuzz(firmware_list_json firmware_ui nlohmann_json::nlohmann_json SOURCES wizards/guided/FirmwareDescs.cpp)
