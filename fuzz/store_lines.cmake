quor_fuzz(store_lines config SOURCES tools/RacesCache.cpp)
