quor_fuzz(gaugeset_reader groups)
