quor_fuzz(tframe_link comm_device)
