quor_bench(drawing drawing)
