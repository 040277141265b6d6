quor_fuzz(layout_arrangement config)
