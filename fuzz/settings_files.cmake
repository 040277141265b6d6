quor_fuzz(settings_files config)
