quor_fuzz(trigger_ini audio)
