quor_fuzz(infix_parser common)
