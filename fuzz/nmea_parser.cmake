quor_fuzz(nmea_parser gps_core)
