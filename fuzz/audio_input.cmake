# The sound libraries under PortAudio are linked for their message hooks only (see the target).
pkg_check_modules(FUZZ_SOUND_LIBS REQUIRED IMPORTED_TARGET alsa jack)
quor_fuzz(audio_input audio PkgConfig::FUZZ_SOUND_LIBS)
