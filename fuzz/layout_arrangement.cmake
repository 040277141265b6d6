quor_fuzz(layout_arrangement common SOURCES app/LayoutRules.cpp)
