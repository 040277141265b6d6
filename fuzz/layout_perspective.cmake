quor_fuzz(layout_perspective app)
