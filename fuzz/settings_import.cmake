quor_fuzz(settings_import config)
