quor_fuzz(files_update_list web_core)
