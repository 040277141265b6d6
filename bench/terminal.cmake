quor_bench(terminal dialogs_device)
