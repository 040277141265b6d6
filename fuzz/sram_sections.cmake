quor_fuzz(sram_sections common nlohmann_json::nlohmann_json SOURCES firstwindows/SramSections.cpp firstwindows/wxJSONHelper.cpp)
