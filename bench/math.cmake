quor_bench(math common)
