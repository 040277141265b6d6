quor_fuzz(table_files common)
