quor_fuzz(recent_projects projects)
