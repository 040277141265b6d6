quor_fuzz(modbus_ascii modbus)
