quor_fuzz(gddesc_layout descriptors)
