quor_fuzz(write_answers data)
