quor_fuzz(recognizers comm_packets)
