quor_fuzz(firmware_names firmware)
