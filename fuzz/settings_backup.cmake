quor_fuzz(settings_backup config)
