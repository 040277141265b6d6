quor_fuzz(trigger_frame comm_packets)
