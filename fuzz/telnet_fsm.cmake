quor_fuzz(telnet_fsm comm_link)
