quor_fuzz(relay_peers comm_link)
