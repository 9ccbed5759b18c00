set(COMPONENT_SOURCES CodeLists.h CodeLists.cpp)
