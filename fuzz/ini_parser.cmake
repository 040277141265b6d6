quor_fuzz(ini_parser parsers)
