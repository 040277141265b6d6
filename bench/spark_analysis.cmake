quor_bench(spark_analysis data audio_ui)
