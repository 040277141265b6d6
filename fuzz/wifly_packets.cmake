quor_fuzz(wifly_packets comm_link)
