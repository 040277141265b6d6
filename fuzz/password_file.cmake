quor_fuzz(password_file comm_device)
