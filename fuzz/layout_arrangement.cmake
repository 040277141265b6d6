quor_fuzz(layout_arrangement app)
