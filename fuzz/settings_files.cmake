quor_fuzz(settings_files config comm_link SOURCES display/AIMPortSettings.cpp)
