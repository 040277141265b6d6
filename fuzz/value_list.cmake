quor_fuzz(value_list audio)
