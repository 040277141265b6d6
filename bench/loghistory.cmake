quor_bench(loghistory loghistory)
