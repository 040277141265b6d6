quor_bench(loggraph loggraph)
