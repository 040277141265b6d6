quor_fuzz(release_json firmware)
