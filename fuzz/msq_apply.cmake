quor_fuzz(msq_apply data firmware)
