quor_fuzz(serial_clients comm_device)
