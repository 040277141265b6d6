quor_fuzz(zip_extractor common)
