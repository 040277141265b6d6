quor_bench(sdcard comm_device sdcard quor_test_support)
