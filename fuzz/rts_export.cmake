quor_fuzz(rts_export rtdatastat)
