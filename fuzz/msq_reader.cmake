quor_fuzz(msq_reader firmware)
