quor_fuzz(serial_transport comm_link config)
