quor_fuzz(maps_xml fuzzlib_colours SOURCES gps/ui/MapDesc.cpp drawing/wxImageHelper.cpp)
