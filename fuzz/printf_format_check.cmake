quor_fuzz(printf_format_check common)
