quor_fuzz(veza_parser comm_packets)
