quor_fuzz(log_search loghistory)
