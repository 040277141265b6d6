quor_bench(ini_parse parsers)
