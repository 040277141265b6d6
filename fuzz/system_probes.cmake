quor_fuzz(system_probes common)
