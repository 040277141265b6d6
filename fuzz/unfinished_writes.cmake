quor_fuzz(unfinished_writes common)
