# The settings files' read as a start does it, beside the settings library's plain read of the same bytes.
quor_bench(settings_read config)
