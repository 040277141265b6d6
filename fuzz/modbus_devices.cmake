quor_fuzz(modbus_devices modbus)
