quor_fuzz(spark_blocks data)
