quor_fuzz(project_file firmware)
