quor_fuzz(firmware_list_json wizards)
