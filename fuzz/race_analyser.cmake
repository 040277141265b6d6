quor_fuzz(race_analyser tools_core)
