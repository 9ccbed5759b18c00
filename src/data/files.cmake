set(COMPONENT_SOURCES CodeLists.h CodeLists.cpp Schema.h Schema.cpp)
