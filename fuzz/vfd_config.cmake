quor_fuzz(vfd_config modbus)
