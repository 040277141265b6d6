quor_fuzz(tf_log_page comm_link comm_packets common wx::base SOURCES dialogs/device/TerminalTraffic.cpp)
