quor_fuzz(tools_files tools_core)
