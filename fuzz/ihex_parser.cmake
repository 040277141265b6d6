quor_fuzz(ihex_parser comm_device)
