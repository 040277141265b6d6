quor_fuzz(sd_man_clients comm_device)
