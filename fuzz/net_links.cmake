quor_fuzz(net_links comm_link)
