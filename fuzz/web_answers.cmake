quor_fuzz(web_answers web_core)
