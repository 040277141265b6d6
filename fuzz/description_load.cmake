quor_fuzz(description_load parsers)
