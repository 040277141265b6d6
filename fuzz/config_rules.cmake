quor_fuzz(config_rules firmware)
