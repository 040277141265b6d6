quor_fuzz(reports_db errorreport)
