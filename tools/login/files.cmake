set(COMPONENT_SOURCES ServerLogin.h ServerLogin.cpp)
