set(COMPONENT_SOURCES DemoCommand.cpp)
