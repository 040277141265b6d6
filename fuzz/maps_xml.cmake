quor_fuzz(maps_xml common drawing wx::gui SOURCES gps/ui/MapDesc.cpp)
