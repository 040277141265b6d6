quor_fuzz(project_file projects)
