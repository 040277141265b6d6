quor_fuzz(c_header parsers)
