quor_fuzz(wav_source audio)
