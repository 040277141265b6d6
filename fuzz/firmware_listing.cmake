quor_fuzz(firmware_listing firmware)
