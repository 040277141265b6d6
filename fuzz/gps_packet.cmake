quor_fuzz(gps_packet comm_packets)
