quor_fuzz(sqlite_stores config)
