quor_bench(app_ecu_log app)
