quor_fuzz(update_server_ini web_core)
