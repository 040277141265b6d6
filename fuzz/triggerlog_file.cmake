quor_fuzz(triggerlog_file triggerlog)
