quor_fuzz(details_db filebrowser)
