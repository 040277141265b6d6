quor_fuzz(device_clients comm_device)
