quor_bench(rpn common)
