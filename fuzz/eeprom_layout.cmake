quor_fuzz(eeprom_layout projects)
