quor_fuzz(config_key_values firmware)
