quor_fuzz(page_line_table firmware)
