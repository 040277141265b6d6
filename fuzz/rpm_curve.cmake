quor_fuzz(rpm_curve audio)
