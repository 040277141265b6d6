quor_bench(hotkeys hotkeys)
