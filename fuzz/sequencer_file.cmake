quor_fuzz(sequencer_file audio)
