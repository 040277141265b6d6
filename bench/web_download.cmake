quor_bench(web_download web_core)
