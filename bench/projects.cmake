quor_bench(projects projects)
