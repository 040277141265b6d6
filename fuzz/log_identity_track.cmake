quor_fuzz(log_identity_track data)
