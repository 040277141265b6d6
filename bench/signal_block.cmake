quor_bench(signal_block audio)
