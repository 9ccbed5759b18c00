set(COMPONENT_SOURCES DBModReports.cpp)
