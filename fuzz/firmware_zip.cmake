quor_fuzz(firmware_zip firmware)
