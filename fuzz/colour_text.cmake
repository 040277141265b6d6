quor_fuzz(colour_text drawing)
