quor_fuzz(quorcfg2_reader projects)
