quor_fuzz(audio_input audio)
