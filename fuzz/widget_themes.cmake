quor_fuzz(widget_themes drawing)
