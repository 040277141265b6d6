quor_fuzz(custom_value_text common SOURCES widgets/multi/CustomValueText.cpp)
