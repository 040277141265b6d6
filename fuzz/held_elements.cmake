quor_fuzz(held_elements data parsers)
