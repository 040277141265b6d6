quor_bench(races_table tools_core)
