quor_fuzz(pulse_train data)
