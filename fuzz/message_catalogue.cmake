quor_fuzz(message_catalogue common)
