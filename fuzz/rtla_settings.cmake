quor_fuzz(rtla_settings rtdatastat)
