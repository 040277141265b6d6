quor_fuzz(sd_trigger_stream sdcard)
