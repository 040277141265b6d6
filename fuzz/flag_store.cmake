quor_fuzz(flag_store descriptors)
