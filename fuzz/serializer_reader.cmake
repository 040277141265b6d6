quor_fuzz(serializer_reader common)
