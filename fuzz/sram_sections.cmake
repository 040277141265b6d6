quor_fuzz(sram_sections firstwindows)
