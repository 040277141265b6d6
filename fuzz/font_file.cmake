quor_fuzz(font_file drawing)
