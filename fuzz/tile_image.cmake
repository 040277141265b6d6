quor_fuzz(tile_image common web_core wx::gui SOURCES gps/ui/TileLoaders.cpp)
