quor_fuzz(filtered_upload firmware)
