quor_fuzz(grid_references common SOURCES widgets/multi/ExpressionGridHelper.cpp)
