quor_fuzz(tsv_log_reader loghistory)
