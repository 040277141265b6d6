quor_fuzz(font_file fuzzlib_canvas)
