quor_fuzz(raweeprom_reader projects)
