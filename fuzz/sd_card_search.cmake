quor_fuzz(sd_card_search sdcard)
