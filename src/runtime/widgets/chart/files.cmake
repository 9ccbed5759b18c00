set(COMPONENT_SOURCES BarSeries.h BarSeries.cpp ChartLegend.h ChartLegend.cpp BarChart.h BarChart.cpp)
