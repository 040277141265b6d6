quor_bench(blocklog comm_packets)
