quor_bench(filebrowser filebrowser)
