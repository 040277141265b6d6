quor_fuzz(data_packets data)
