quor_bench(app_controller app)
