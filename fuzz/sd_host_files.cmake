quor_fuzz(sd_host_files sdcard)
