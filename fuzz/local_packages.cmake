quor_fuzz(local_packages firmware)
