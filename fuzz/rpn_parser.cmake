quor_fuzz(rpn_parser common)
