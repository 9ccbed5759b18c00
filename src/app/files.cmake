set(COMPONENT_SOURCES Talven.cpp)
