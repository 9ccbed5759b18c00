set(COMPONENT_SOURCES
    DBModCharts.cpp
    ChartFrmUnit.h ChartFrmUnit.cpp)
